import { describe, expect, it } from "vitest";
import { chunkedProgress, PART_SIZE, partRanges, sentInParts } from "./plan.ts";

const MIB = 1024 * 1024;

describe("part plan", () => {
  it.each([
    [0, false, []],
    [64 * MIB - 1, false, []],
    [64 * MIB, true, [PART_SIZE, PART_SIZE, PART_SIZE, PART_SIZE]],
    [64 * MIB + 1, true, [PART_SIZE, PART_SIZE, PART_SIZE, PART_SIZE, 1]],
    [100 * MIB, true, [PART_SIZE, PART_SIZE, PART_SIZE, PART_SIZE, PART_SIZE, PART_SIZE, 4 * MIB]],
  ])("a file of %d bytes in parts: %s, sizes %j", (size, inParts, sizes) => {
    expect(sentInParts(size)).toBe(inParts);
    if (!inParts) return;
    const ranges = partRanges(size);
    expect(ranges.map((range) => range.end - range.start)).toEqual(sizes);
    expect(ranges.map((range) => range.partNumber)).toEqual(sizes.map((_, index) => index + 1));
    expect(ranges[0]?.start).toBe(0);
    expect(ranges.at(-1)?.end).toBe(size);
  });

  it.each([
    [1, 4, 0, 0],
    [1, 4, 50, 13],
    [2, 4, 0, 25],
    [4, 4, 100, 99],
    [5, 5, 99.9, 99],
    [4, 4, 120, 99],
    [1, 4, -10, 0],
  ])("part %d of %d at %d percent puts the row at %d", (n, count, percent, expected) => {
    expect(chunkedProgress(n, count, percent)).toBe(expected);
  });
});
