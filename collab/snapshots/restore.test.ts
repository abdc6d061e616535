import { describe, expect, it } from "vitest";
import {
  differencesOf,
  REMOVED_ROW_MARK,
  restorableKeys,
  restorePatch,
  type Difference,
} from "./restore.ts";

/** An order as a snapshot showed it: three lines, one of them removed in that state. */
const snapshot = {
  _id: "o1",
  status: "Draft",
  address: { city: "Leeds", street: "1 Main St" },
  note: "as it was",
  lines: [
    { _id: "l1", item: "Bolts", qty: 5 },
    { _id: "l2", item: "Nuts", qty: 10 },
    { _id: "l3", item: "Washers", qty: 2 },
    { _id: "l0", item: "Gone then", qty: 1, [REMOVED_ROW_MARK]: true },
  ],
};

/**
 * The live record since: status changed, line l2 removed, line l3 changed,
 * and meanwhile a new line l4 and a new note that the user keeps.
 */
const live = {
  _id: "o1",
  status: "Confirmed",
  address: { city: "York", street: "1 Main St" },
  note: "edited since",
  lines: [
    { _id: "l1", item: "Bolts", qty: 5 },
    { _id: "l3", item: "Washers", qty: 20 },
    { _id: "l4", item: "Screws", qty: 7 },
  ],
};

const KEYS = ["status", "address.city", "lines"];

describe("restoring from a snapshot", () => {
  it("finds the changed fields and the removed and changed rows", () => {
    expect(differencesOf(snapshot, live, KEYS)).toEqual([
      { kind: "field", key: "status" },
      { kind: "field", key: "address.city" },
      { kind: "row", list: "lines", rowId: "l2", change: "removed" },
      { kind: "row", list: "lines", rowId: "l3", change: "changed" },
    ]);
  });

  it.each<[string, Difference[], Record<string, unknown>]>([
    ["a field", [{ kind: "field", key: "status" }], { status: "Draft" }],
    [
      "a nested field, keeping its neighbours",
      [{ kind: "field", key: "address.city" }],
      { address: { city: "Leeds", street: "1 Main St" } },
    ],
    [
      "a removed row, back after the row before it, next to the row added since",
      [{ kind: "row", list: "lines", rowId: "l2", change: "removed" }],
      {
        lines: [
          { _id: "l1", item: "Bolts", qty: 5 },
          { _id: "l2", item: "Nuts", qty: 10 },
          { _id: "l3", item: "Washers", qty: 20 },
          { _id: "l4", item: "Screws", qty: 7 },
        ],
      },
    ],
    [
      "a changed row, in its place",
      [{ kind: "row", list: "lines", rowId: "l3", change: "changed" }],
      {
        lines: [
          { _id: "l1", item: "Bolts", qty: 5 },
          { _id: "l3", item: "Washers", qty: 2 },
          { _id: "l4", item: "Screws", qty: 7 },
        ],
      },
    ],
  ])("restores %s and nothing else", (_name, differences, patch) => {
    expect(restorePatch(live, snapshot, differences)).toEqual(patch);
  });

  it("restores every difference together, keeping what changed elsewhere since", () => {
    const patch = restorePatch(live, snapshot, differencesOf(snapshot, live, KEYS));
    const after = { ...live, ...patch };
    expect(after.note).toBe("edited since");
    expect(after.status).toBe("Draft");
    expect(after.address).toEqual({ city: "Leeds", street: "1 Main St" });
    expect(after.lines.map((row) => `${row._id}:${row.qty}`)).toEqual([
      "l1:5",
      "l2:10",
      "l3:2",
      "l4:7",
    ]);
    expect(differencesOf(snapshot, after, KEYS)).toEqual([]);
  });

  it("never restores a row the snapshot shows only as removed", () => {
    const without = { ...live, lines: live.lines.filter((row) => row._id !== "l0") };
    expect(
      differencesOf(snapshot, without, ["lines"]).map((d) => d.kind === "row" && d.rowId),
    ).not.toContain("l0");
  });

  it("puts a row back at the front when no row before it is left, and into a missing list", () => {
    const emptied = { ...live, lines: [{ _id: "l3", item: "Washers", qty: 2 }] };
    expect(
      restorePatch(emptied, snapshot, [
        { kind: "row", list: "lines", rowId: "l1", change: "removed" },
      ]).lines,
    ).toEqual([
      { _id: "l1", item: "Bolts", qty: 5 },
      { _id: "l3", item: "Washers", qty: 2 },
    ]);
    expect(
      restorePatch({ _id: "o1" }, snapshot, [
        { kind: "row", list: "lines", rowId: "l2", change: "removed" },
      ]).lines,
    ).toEqual([{ _id: "l2", item: "Nuts", qty: 10 }]);
  });

  it("sets a field the snapshot did not have to null, and treats empty values as alike", () => {
    expect(differencesOf({ tags: [] }, { tags: null }, ["tags"])).toEqual([]);
    expect(restorePatch({ extra: "x" }, {}, [{ kind: "field", key: "extra" }])).toEqual({
      extra: null,
    });
  });

  it("takes the editable field and list keys of the layout, without tabs and breaks", () => {
    const boxConfig = {
      workspaceSchema: {
        sections: [
          { section_type: "section_tabs", section_key: "meta__active_tab" },
          { section_type: "text_fragment", section_key: "status" },
          { section_type: "section_break" },
          { section_type: "tab_fragment", section_list_key: "lines" },
          { section_type: "text_fragment", section_key: "status" },
          { section_type: "text_fragment" },
          { section_type: "money_fragment", section_key: "total", section_readonly: true },
        ],
      },
    };
    expect(restorableKeys(boxConfig)).toEqual(["status", "lines"]);
    expect(restorableKeys(null)).toEqual([]);
  });
});
