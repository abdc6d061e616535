import { describe, expect, it } from "vitest";
import { barFractions, barHeights, barPosition } from "./barStrip.ts";

describe("bar heights", () => {
  it.each([
    ["shares of the largest value", [2, 4, 1], [0.5, 1, 0.25]],
    ["the largest counted as at least 1", [0.5, 0.25], [0.5, 0.25]],
    ["all zero stays flat", [0, 0], [0, 0]],
    ["negative and non-numbers stand at 0", [-3, Number.NaN, "7", null, 10], [0, 0, 0, 0, 1]],
    ["an empty list", [], []],
  ])("%s", (_name, bars, expected) => {
    expect(barFractions(bars)).toEqual(expected);
  });

  it("scales the shares to the strip's height", () => {
    expect(barHeights([10, 5, 0], 60)).toEqual([60, 30, 0]);
  });
});

describe("bar positions", () => {
  it("spreads the bars evenly, each centred in an equal slot, without a gap", () => {
    const positions = [0, 1, 2, 3].map((index) => barPosition(index, 4, 3));
    expect(positions.map((p) => p.percent)).toEqual([12.5, 37.5, 62.5, 87.5]);
    expect(positions.every((p) => p.px === -1.5)).toBe(true);
  });

  it("sets the bars side by side from the left with a gap", () => {
    expect([0, 1, 2].map((index) => barPosition(index, 3, 3, 2))).toEqual([
      { percent: 0, px: 0 },
      { percent: 0, px: 5 },
      { percent: 0, px: 10 },
    ]);
  });
});
