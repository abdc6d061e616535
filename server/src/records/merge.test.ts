import { describe, expect, it } from "vitest";
import type { StoredRecord } from "../db/records";
import { mergeRecords, type MergeResult } from "./merge";
import { SCHEMAS } from "./schema";

const line = (id: string, fields: Record<string, unknown> = {}) => ({
  _id: id,
  line_description: `Line ${id}`,
  line_quantity: 1,
  line_unit_price: 10,
  line_amount: 10,
  ...fields,
});

const BASE: StoredRecord = {
  _id: "o1",
  inactive: false,
  order_status: "draft",
  order_notes: "Gate code 1234",
  order_company: "c1",
  order_lines: [line("a"), line("b"), line("c")],
  order_total: 30,
};

/** The base with `change` applied to a copy. */
function edit(change: (record: any) => void): StoredRecord {
  const copy = structuredClone(BASE);
  change(copy);
  return copy;
}

const merge = (theirs: StoredRecord, mine: StoredRecord, base = BASE) =>
  mergeRecords(SCHEMAS.order, base, theirs, mine);

const lineIds = (result: MergeResult) =>
  result.kind === "merged"
    ? (result.changes.order_lines as { _id: string }[] | undefined)?.map((row) => row._id)
    : undefined;

describe("mergeRecords", () => {
  it.each<[string, StoredRecord, StoredRecord, MergeResult]>([
    [
      "disjoint fields: each side's change is kept",
      edit((r) => (r.order_notes = "Ring twice")),
      edit((r) => (r.order_status = "confirmed")),
      { kind: "merged", changes: { order_status: "confirmed" } },
    ],
    [
      "only the others changed: nothing to write over theirs",
      edit((r) => (r.order_notes = "Ring twice")),
      BASE,
      { kind: "merged", changes: {} },
    ],
    [
      "the same field to different values: a conflict with the three values",
      edit((r) => (r.order_notes = "Ring twice")),
      edit((r) => (r.order_notes = "Use the side door")),
      {
        kind: "conflict",
        conflicts: [
          {
            field: "order_notes",
            mine: "Use the side door",
            theirs: "Ring twice",
            base: "Gate code 1234",
          },
        ],
      },
    ],
    [
      "the same field to the same value: no conflict",
      edit((r) => (r.order_status = "scheduled")),
      edit((r) => (r.order_status = "scheduled")),
      { kind: "merged", changes: {} },
    ],
    [
      "a field cleared on one side (null and absent are alike)",
      edit((r) => (r.order_status = "scheduled")),
      edit((r) => (r.order_notes = null)),
      { kind: "merged", changes: { order_notes: null } },
    ],
    [
      "a reference changed on both sides differently",
      edit((r) => (r.order_company = "c2")),
      edit((r) => (r.order_company = "c3")),
      {
        kind: "conflict",
        conflicts: [{ field: "order_company", mine: "c3", theirs: "c2", base: "c1" }],
      },
    ],
    [
      "the same row's same field changed differently",
      edit((r) => (r.order_lines[0].line_quantity = 2)),
      edit((r) => (r.order_lines[0].line_quantity = 3)),
      {
        kind: "conflict",
        conflicts: [{ field: "order_lines[a].line_quantity", mine: 3, theirs: 2, base: 1 }],
      },
    ],
    [
      "a row one side removed and the other changed",
      edit((r) => (r.order_lines[1].line_description = "Second visit")),
      edit((r) => r.order_lines.splice(1, 1)),
      {
        kind: "conflict",
        conflicts: [
          {
            field: "order_lines[b]",
            mine: null,
            theirs: line("b", { line_description: "Second visit" }),
            base: line("b"),
          },
        ],
      },
    ],
    [
      "rows reordered differently on both sides",
      edit((r) => r.order_lines.reverse()),
      edit((r) => r.order_lines.push(r.order_lines.shift())),
      {
        kind: "conflict",
        conflicts: [
          {
            field: "order_lines",
            mine: [line("b"), line("c"), line("a")],
            theirs: [line("c"), line("b"), line("a")],
            base: BASE.order_lines,
          },
        ],
      },
    ],
  ])("%s", (_case, theirs, mine, expected) => {
    expect(merge(theirs, mine)).toEqual(expected);
  });

  it.each<[string, StoredRecord, StoredRecord, string[], Record<string, unknown>?]>([
    [
      "rows added on both sides are both kept, each after the row it followed",
      edit((r) => r.order_lines.push(line("t"))),
      edit((r) => r.order_lines.splice(1, 0, line("m"))),
      ["a", "m", "b", "c", "t"],
    ],
    [
      "rows both sides appended: the others' first, as they saved first",
      edit((r) => r.order_lines.push(line("t"))),
      edit((r) => r.order_lines.push(line("m"))),
      ["a", "b", "c", "t", "m"],
    ],
    [
      "a row one side changed and another row the other side changed",
      edit((r) => (r.order_lines[0].line_quantity = 5)),
      edit((r) => (r.order_lines[2].line_description = "Final check")),
      ["a", "b", "c"],
      { a: { line_quantity: 5 }, c: { line_description: "Final check" } },
    ],
    [
      "different fields of the same row, and its computed amount is no conflict",
      edit((r) => Object.assign(r.order_lines[0], { line_quantity: 2, line_amount: 20 })),
      edit((r) => Object.assign(r.order_lines[0], { line_unit_price: 15, line_amount: 15 })),
      ["a", "b", "c"],
      { a: { line_quantity: 2, line_unit_price: 15 } },
    ],
    [
      "a row the others removed and the saver left alone goes",
      edit((r) => r.order_lines.splice(0, 1)),
      edit((r) => (r.order_lines[2].line_quantity = 4)),
      ["b", "c"],
      { c: { line_quantity: 4 } },
    ],
    [
      "the saver's reordering keeps the others' new row after the row it followed",
      edit((r) => r.order_lines.splice(1, 0, line("t"))),
      edit((r) => r.order_lines.reverse()),
      ["c", "b", "a", "t"],
    ],
  ])("%s", (_case, theirs, mine, ids, fields = {}) => {
    const result = merge(theirs, mine);
    expect(result.kind).toBe("merged");
    expect(lineIds(result)).toEqual(ids);
    const rows = (result as any).changes.order_lines as any[];
    for (const [id, expected] of Object.entries(fields)) {
      expect(rows.find((row) => row._id === id)).toMatchObject(expected as object);
    }
  });

  it("never merges the computed total: both sides changing lines is no conflict on it", () => {
    const result = merge(
      edit((r) =>
        Object.assign(r, { order_total: 40, order_lines: [...r.order_lines, line("t")] }),
      ),
      edit((r) => Object.assign(r, { order_total: 20, order_lines: r.order_lines.slice(1) })),
    );
    expect(result.kind).toBe("merged");
    expect(lineIds(result)).toEqual(["b", "c", "t"]);
    expect(result).not.toHaveProperty("changes.order_total");
  });

  it.each<[string, StoredRecord, MergeResult["kind"]]>([
    ["a save that changes fields", edit((r) => (r.order_notes = "Late change")), "removed"],
    [
      "a save that sets the same field",
      edit((r) => Object.assign(r, { inactive: true, order_notes: "x" })),
      "merged",
    ],
    ["a save that changes nothing", BASE, "merged"],
  ])("on a record the others removed since: %s is %s", (_case, mine, kind) => {
    const removed = edit((r) => Object.assign(r, { inactive: true, order_notes: "x" }));
    expect(merge(removed, mine).kind).toBe(kind);
  });

  it.each<[string, Record<string, unknown>, Record<string, unknown>, MergeResult]>([
    [
      "different keys",
      { zip: "37067" },
      { city: "Franklin" },
      {
        kind: "merged",
        changes: { location_address: { street: "1 Main St", city: "Franklin", zip: "37067" } },
      },
    ],
    [
      "the same key",
      { city: "Nolensville" },
      { city: "Franklin" },
      {
        kind: "conflict",
        conflicts: [
          {
            field: "location_address.city",
            mine: "Franklin",
            theirs: "Nolensville",
            base: "Brentwood",
          },
        ],
      },
    ],
  ])("merges an address by key: %s", (_case, theirsAddress, mineAddress, expected) => {
    const address = { street: "1 Main St", city: "Brentwood", zip: "37027" };
    const base: StoredRecord = { _id: "l1", inactive: false, location_address: address };
    const theirs = { ...base, location_address: { ...address, ...theirsAddress } };
    const mine = { ...base, location_address: { ...address, ...mineAddress } };
    expect(mergeRecords(SCHEMAS.location, base, theirs, mine)).toEqual(expected);
  });
});
