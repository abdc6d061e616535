import { describe, expect, it } from "vitest";
import {
  clampWidth,
  isDataCompact,
  layoutCapacity,
  leftMaxWidth,
  parseStoredWidth,
  rightMaxWidth,
} from "./layout.ts";

describe("the lookup view's layout", () => {
  it.each<[string | null, number]>([
    [null, 580],
    ["30", 580],
    ["abc", 580],
    ["48", 48],
    ["612.5", 612.5],
  ])("reads a stored width %j as %d", (text, width) => {
    expect(parseStoredWidth(text, 580)).toBe(width);
  });

  it.each<[unknown, number]>([
    [undefined, 1],
    [Number.NaN, 1],
    [0, 0],
    [2, 2],
    [7, 2],
    [-1, 0],
  ])("holds capacity %s to %i", (capacity, held) => {
    expect(layoutCapacity(capacity)).toBe(held);
  });

  it("reserves room for the docks when the data column widens", () => {
    expect(leftMaxWidth(1600, 1, 460)).toBe(1600 - 48 - 48);
    expect(leftMaxWidth(1600, 2, 460)).toBe(1600 - (48 + 460) - 48);
    expect(leftMaxWidth(100, 2, 460)).toBe(48);
  });

  it("lets the right dock take what it shares with the centre column", () => {
    expect(rightMaxWidth(500, 460)).toBe(912);
    expect(rightMaxWidth(null, 460)).toBe(460);
  });

  it.each([
    [10, 500, 48],
    [300, 500, 300],
    [900, 500, 500],
  ])("holds %d between 48 and %d", (width, max, held) => {
    expect(clampWidth(width, max)).toBe(held);
  });

  it.each<[0 | 1 | 2, number | null, boolean]>([
    [1, 249, true],
    [2, 100, true],
    [1, 250, false],
    [0, 100, false],
    [1, null, false],
  ])("with capacity %i and a data column of %s px is compact: %s", (capacity, width, compact) => {
    expect(isDataCompact(capacity, width)).toBe(compact);
  });
});
