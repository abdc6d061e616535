import { describe, expect, it } from "vitest";
import { edgeAt, type WindowEdge } from "./resizeEdge.ts";

describe("edgeAt", () => {
  // A 1300 x 820 page: its last pixel column is x = 1299, its last row y = 819.
  it.each<[number, number, WindowEdge | null]>([
    // Corners reach 8 px in both ways.
    [0, 0, "north-west"],
    [7, 7, "north-west"],
    [1299, 0, "north-east"],
    [1292, 7, "north-east"],
    [0, 819, "south-west"],
    [7, 812, "south-west"],
    [1299, 819, "south-east"],
    [1292, 812, "south-east"],
    // Just past a corner, along its sides.
    [8, 0, "north"],
    [0, 8, "west"],
    [1291, 819, "south"],
    [1299, 811, "east"],
    // Sides reach 6 px.
    [600, 5, "north"],
    [600, 6, null],
    [600, 814, "south"],
    [600, 813, null],
    [5, 400, "west"],
    [6, 400, null],
    [1294, 400, "east"],
    [1293, 400, null],
    // Inside, and outside the page.
    [650, 410, null],
    [-1, 400, null],
    [1300, 400, null],
    [600, 820, null],
    [Number.NaN, 0, null],
  ])("(%d, %d) is %s", (x, y, edge) => {
    expect(edgeAt(x, y, 1300, 820)).toBe(edge);
  });

  it("keeps fractional points of a scaled page on the right side of a border", () => {
    expect(edgeAt(5.9, 300, 1300, 820)).toBe("west");
    expect(edgeAt(6.1, 300, 1300, 820)).toBeNull();
    expect(edgeAt(1294.1, 300, 1300, 820)).toBe("east");
  });
});
