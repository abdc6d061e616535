import { describe, expect, it } from "vitest";
import { arraySummaries, diffRecords, topLevelPatch, withRemovedRows } from "./diff";

const line = (id: string, qty: number) => ({ _id: id, line_quantity: qty });

describe("diffRecords", () => {
  it.each([
    ["an unchanged record", { a: 1, b: { c: "x" } }, { a: 1, b: { c: "x" } }, {}],
    ["a new field", {}, { a: "x" }, { a: "added" }],
    ["a cleared field", { a: "x" }, { a: null }, { a: "removed" }],
    ["empty and missing values as equal", { a: "", b: [], c: {} }, { d: null }, {}],
    ["a changed value", { a: 1 }, { a: 2 }, { a: "changed" }],
    [
      "a nested field with its parent",
      { addr: { city: "A", zip: "1" } },
      { addr: { city: "B", zip: "1" } },
      { "addr.city": "changed", addr: "changed" },
    ],
    [
      "rows by id: added, removed and changed",
      { lines: [line("r1", 1), line("r2", 2)] },
      { lines: [line("r1", 5), line("r3", 1)] },
      {
        "lines[r1].line_quantity": "changed",
        "lines[r1]": "changed",
        "lines[r3]": "added",
        "lines[r2]": "removed",
      },
    ],
    [
      "a list that appears, naming its rows",
      {},
      { lines: [line("r1", 1)] },
      { "lines[r1]": "added", lines: "added" },
    ],
    ["lists without row ids as values", { tags: ["a"] }, { tags: ["a", "b"] }, { tags: "changed" }],
    [
      "bookkeeping and view state as no difference",
      { updated_at: "1", meta__active_tab: "x" },
      { updated_at: "2", meta__active_tab: "y" },
      {},
    ],
  ])("reports %s", (_case, older, newer, expected) => {
    expect(diffRecords(older, newer)).toEqual(expected);
  });
});

describe("arraySummaries", () => {
  it("sums up the rows of each list by status", () => {
    expect(
      arraySummaries({
        "a[1]": "added",
        "a[2]": "added",
        "b[1]": "added",
        "b[2]": "removed",
        "c[1].x": "changed",
        "c[1]": "changed",
        "d.e": "changed",
      }),
    ).toEqual({ a: "added", b: "changed", c: "changed" });
  });
});

describe("withRemovedRows", () => {
  it("puts back the rows the newer state lost, marked", () => {
    const shown = withRemovedRows(
      { lines: [line("r1", 1), line("r2", 2)] },
      { lines: [line("r1", 1)], other: 1 },
    );
    expect(shown).toEqual({
      lines: [line("r1", 1), { ...line("r2", 2), _snapshot_removed: true }],
      other: 1,
    });
  });
});

describe("topLevelPatch", () => {
  it("holds the changed top-level fields, with null for fields gone", () => {
    expect(
      topLevelPatch({ a: 1, b: { c: 1 }, gone: "x", same: [1] }, { a: 2, b: { c: 2 }, same: [1] }),
    ).toEqual({ a: 2, b: { c: 2 }, gone: null });
  });
});
