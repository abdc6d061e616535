import { describe, expect, it } from "vitest";
import { cellLevel, columnCells, columnLabel, gridRowsOf } from "./cellChart.ts";

describe("column cells", () => {
  it("pads to the row count and sorts the empty cells to the top", () => {
    const cells = columnCells([2, 1, 2], 12);
    expect(cells).toEqual([0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 2]);
  });

  it.each([
    ["takes only the first rows of a longer list", [2, 2, 1, 0, 2], 3, [1, 2, 2]],
    ["an absent list is all empty", undefined, 2, [0, 0]],
    ["unknown levels count as empty", [3, "2", null, 1], 4, [0, 0, 0, 1]],
  ])("%s", (_name, cells, rows, expected) => {
    expect(columnCells(cells, rows)).toEqual(expected);
  });

  it("leaves the given list alone", () => {
    const cells = [2, 0, 1];
    columnCells(cells, 3);
    expect(cells).toEqual([2, 0, 1]);
  });
});

describe("grid rows", () => {
  it.each([
    [undefined, 12],
    [0, 12],
    [-4, 12],
    [2.5, 12],
    ["8", 12],
    [7, 7],
  ])("%s gives %s", (rows, expected) => {
    expect(gridRowsOf(rows)).toBe(expected);
  });
});

describe("levels and labels", () => {
  it.each([
    [0, 0],
    [1, 1],
    [2, 2],
    [5, 0],
    [undefined, 0],
  ])("level %s is %s", (value, expected) => {
    expect(cellLevel(value)).toBe(expected);
  });

  it.each([
    [{ label: "Jan", month: "feb" }, "JAN"],
    [{ month: "feb" }, "FEB"],
    [{}, ""],
  ])("%o is labelled %s", (column, expected) => {
    expect(columnLabel(column)).toBe(expected);
  });
});
