import { describe, expect, it } from "vitest";
import { compareValues, nextSort, sortRows } from "./sorting.ts";

describe("nextSort", () => {
  it("cycles one column through asc, desc and none", () => {
    const asc = nextSort(null, "a");
    expect(asc).toEqual({ key: "a", dir: "asc" });
    const desc = nextSort(asc, "a");
    expect(desc).toEqual({ key: "a", dir: "desc" });
    expect(nextSort(desc, "a")).toBeNull();
  });

  it("starts another column at asc", () => {
    expect(nextSort({ key: "a", dir: "desc" }, "b")).toEqual({ key: "b", dir: "asc" });
  });
});

describe("compareValues", () => {
  it.each<[unknown, unknown, "<" | ">" | "="]>([
    [2, 10, "<"],
    [10, 2, ">"],
    ["2", "10", ">"],
    ["2026-02-01", "2026-10-01", "<"],
    ["2026-12-01T10:00:00Z", "2026-12-01T09:00:00Z", ">"],
    ["apple", "Banana", "<"],
    [undefined, "a", "<"],
    [null, undefined, "="],
  ])("compares %j with %j as %s", (a, b, order) => {
    const result = compareValues(a, b);
    expect(order === "<" ? result < 0 : order === ">" ? result > 0 : result === 0).toBe(true);
  });
});

describe("sortRows", () => {
  const rows = [
    { id: 1, info: { total: 30 } },
    { id: 2, info: { total: 5 } },
    { id: 3, info: {} },
  ];

  it("sorts a copy by a dotted path, either way", () => {
    expect(sortRows(rows, { key: "info.total", dir: "asc" }).map((r) => r.id)).toEqual([3, 2, 1]);
    expect(sortRows(rows, { key: "info.total", dir: "desc" }).map((r) => r.id)).toEqual([1, 2, 3]);
    expect(rows.map((r) => r.id)).toEqual([1, 2, 3]);
  });

  it("keeps the given order with no sort", () => {
    expect(sortRows(rows, null)).toEqual(rows);
  });
});
