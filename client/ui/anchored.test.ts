import { describe, expect, it } from "vitest";
import { anchoredStyle, type Align, type AnchoredStyle, type Placement } from "./anchored.ts";

const rect = { top: 100, bottom: 130, left: 40, right: 140 };

describe("anchoredStyle", () => {
  it.each<[Placement, Align, AnchoredStyle]>([
    ["top", "center", { top: 93, left: 90, transform: "translate(-50%, -100%)" }],
    ["top", "left", { top: 93, left: 40, transform: "translate(0, -100%)" }],
    ["top", "right", { top: 93, left: 140, transform: "translate(-100%, -100%)" }],
    ["bottom", "center", { top: 137, left: 90, transform: "translate(-50%, 0)" }],
    ["bottom", "left", { top: 137, left: 40, transform: "translate(0, 0)" }],
    ["bottom", "right", { top: 137, left: 140, transform: "translate(-100%, 0)" }],
  ])("puts a %s/%s float 7 px off the anchor", (placement, align, expected) => {
    expect(anchoredStyle(rect, placement, align, 7)).toEqual(expected);
  });
});
