import { describe, expect, it } from "vitest";
import { choiceLabel, COLUMN_CHOICES, FONT_SIZES, nextChoice } from "./choices.ts";

describe("font size choices", () => {
  it.each([
    ["11px", "10px"],
    ["10px", "12px"],
    ["12px", "11px"],
    ["13px", "11px"],
    ["", "11px"],
  ])("after %j comes %j", (current, next) => {
    expect(nextChoice(FONT_SIZES, current)).toBe(next);
  });

  it("passes through Small and Large back to Normal in three clicks", () => {
    const seen: string[] = [];
    let size = "11px";
    for (let i = 0; i < 3; i++) {
      size = nextChoice(FONT_SIZES, size);
      seen.push(choiceLabel(FONT_SIZES, size));
    }
    expect(seen).toEqual(["Small", "Large", "Normal"]);
  });

  it("has no label for a size that is not offered", () => {
    expect(choiceLabel(FONT_SIZES, "13px")).toBe("");
  });
});

describe("column choices", () => {
  it.each([
    [0, 1, "2 Columns"],
    [1, 2, "3 Columns"],
    [2, 0, "1 Column"],
  ] as const)("after %i comes %i (%s)", (current, next, label) => {
    expect(nextChoice(COLUMN_CHOICES, current)).toBe(next);
    expect(choiceLabel(COLUMN_CHOICES, next)).toBe(label);
  });
});
