import { describe, expect, it } from "vitest";
import {
  domainPair,
  insetTile,
  lineDomain,
  seriesColor,
  tileShowsName,
  treeItems,
  withSeparators,
} from "./chartRules.ts";

describe("lineDomain", () => {
  it.each([
    { values: [], target: null, domain: [0, 100], why: "no values and no target" },
    { values: [NaN, "x"], target: undefined, domain: [0, 100], why: "nothing finite" },
    {
      values: [50, 60, 70],
      target: 95,
      domain: [45, 100],
      why: "ends moved out by 4, clamped, rounded to fives",
    },
    {
      values: [80, 82],
      target: null,
      domain: [70, 90],
      why: "a spread under 6 widened by 3 each way",
    },
    { values: [100, 100], target: 100, domain: [90, 100], why: "clamped at 100" },
    { values: [0, 1], target: null, domain: [0, 10], why: "clamped at 0" },
    { values: [20, 30], target: 95, domain: [15, 100], why: "the target widens the range" },
  ])("$why: $values with target $target → $domain", ({ values, target, domain }) => {
    expect(lineDomain(values, target)).toEqual(domain);
  });

  it("never answers equal ends", () => {
    for (let v = 0; v <= 100; v += 0.5) {
      const [low, high] = lineDomain([v], null);
      expect(high - low, `value ${v}`).toBeGreaterThanOrEqual(5);
      expect(low).toBeGreaterThanOrEqual(0);
      expect(high).toBeLessThanOrEqual(100);
    }
  });
});

describe("treemap rules", () => {
  it("keeps values above 0 and names unnamed items by their position", () => {
    expect(
      treeItems([
        { name: "A", value: 5 },
        { value: 0 },
        { label: "B", value: 2 },
        { value: 3 },
        { name: "C", value: -1 },
        null,
      ]),
    ).toEqual([
      { name: "A", value: 5 },
      { name: "B", value: 2 },
      { name: "Item 4", value: 3 },
    ]);
  });

  it.each([
    [200, 100, true],
    [101, 37, true],
    [100, 80, false],
    [180, 36, false],
  ])("an inset tile of %i x %i shows its name: %s", (width, height, shows) => {
    expect(tileShowsName(width, height)).toBe(shows);
  });

  it("insets a tile by 3 px on every side", () => {
    expect(insetTile(10, 20, 106, 42)).toEqual({ x: 13, y: 23, width: 100, height: 36 });
    expect(insetTile(0, 0, 4, 4)).toMatchObject({ width: 0, height: 0 });
  });
});

describe("formats and colours", () => {
  it.each([
    [1234567.5, "1,234,567.5"],
    [12, "12"],
    ["n/a", "n/a"],
  ])("writes %o as %s", (value, written) => {
    expect(withSeparators(value)).toBe(written);
  });

  it("cycles the palette in series order", () => {
    expect(seriesColor(0)).toEqual({ fill: "#DBFCE7", stroke: "#3BB273" });
    expect(seriesColor(7)).toEqual(seriesColor(1));
  });

  it.each([
    [
      [0, 100],
      [0, 100],
    ],
    ["auto", null],
    [[1, "2"], null],
    [[1, 2, 3], null],
  ])("reads the range setting %o as %o", (value, pair) => {
    expect(domainPair(value)).toEqual(pair);
  });
});
