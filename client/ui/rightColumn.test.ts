import { describe, expect, it } from "vitest";
import { draggedWidth, parseRightWidth } from "./rightColumn.ts";

describe("stored right-column width", () => {
  it.each([
    ["300", 300],
    ["200", 200],
    ["900", 900],
    ["150", 460],
    ["901", 460],
    ["350.5", 460],
    ["wide", 460],
    [null, 460],
  ])("%s opens at %s", (stored, expected) => {
    expect(parseRightWidth(stored)).toBe(expected);
  });
});

describe("dragging the handle", () => {
  it.each([
    ["left widens", 460, 1000, 900, 560],
    ["right narrows", 460, 1000, 1100, 360],
    ["held to 900", 800, 1000, 500, 900],
    ["held to 200", 300, 1000, 1400, 200],
  ])("%s", (_name, width, startX, x, expected) => {
    expect(draggedWidth(width, startX, x)).toBe(expected);
  });
});
