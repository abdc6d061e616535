import { describe, expect, it } from "vitest";
import type { DocRecord } from "./types.ts";
import {
  conflictConcerns,
  mergeRecords,
  setAtFieldPath,
  valueAtFieldPath,
  type FieldConflict,
} from "./merge.ts";

const base: DocRecord = {
  _id: "o1",
  document_revision: 3,
  order_status: "draft",
  order_notes: "Gate 1234",
  location_address: { city: "Springfield", street: "1 Main St" },
  order_lines: [
    { _id: "a", line_quantity: 1, line_item: "Pump" },
    { _id: "b", line_quantity: 2, line_item: "Hose" },
  ],
};

function edited(change: (record: DocRecord) => DocRecord): DocRecord {
  return change(structuredClone(base));
}

describe("mergeRecords", () => {
  it.each<[string, DocRecord, DocRecord, Partial<DocRecord>, FieldConflict[]]>([
    [
      "disjoint fields: each side's change lands, the server's revision is taken",
      edited((r) => ({ ...r, order_notes: "Side door" })),
      edited((r) => ({ ...r, order_status: "confirmed", document_revision: 4 })),
      { order_notes: "Side door", order_status: "confirmed", document_revision: 4 },
      [],
    ],
    [
      "the same field to different values: a conflict that keeps mine",
      edited((r) => ({ ...r, order_notes: "Side door" })),
      edited((r) => ({ ...r, order_notes: "Ring twice", document_revision: 4 })),
      { order_notes: "Side door", document_revision: 4 },
      [{ field: "order_notes", mine: "Side door", theirs: "Ring twice", base: "Gate 1234" }],
    ],
    [
      "the same field to the same value: no conflict",
      edited((r) => ({ ...r, order_notes: "Same" })),
      edited((r) => ({ ...r, order_notes: "Same" })),
      { order_notes: "Same" },
      [],
    ],
    [
      "an address merges by key",
      edited((r) => ({ ...r, location_address: { city: "Shelbyville", street: "1 Main St" } })),
      edited((r) => ({ ...r, location_address: { city: "Springfield", street: "9 Elm St" } })),
      { location_address: { city: "Shelbyville", street: "9 Elm St" } },
      [],
    ],
    [
      "an address key changed on both sides is a conflict at its path",
      edited((r) => ({ ...r, location_address: { city: "Shelbyville", street: "1 Main St" } })),
      edited((r) => ({ ...r, location_address: { city: "Ogdenville", street: "1 Main St" } })),
      { location_address: { city: "Shelbyville", street: "1 Main St" } },
      [
        {
          field: "location_address.city",
          mine: "Shelbyville",
          theirs: "Ogdenville",
          base: "Springfield",
        },
      ],
    ],
    [
      "rows added on both sides are all kept, the user's after its predecessor",
      edited((r) => ({ ...r, order_lines: [...(r.order_lines as object[]), { _id: "m" }] })),
      edited((r) => ({ ...r, order_lines: [{ _id: "t" }, ...(r.order_lines as object[])] })),
      {
        order_lines: [
          { _id: "t" },
          { _id: "a", line_quantity: 1, line_item: "Pump" },
          { _id: "b", line_quantity: 2, line_item: "Hose" },
          { _id: "m" },
        ],
      },
      [],
    ],
    [
      "one row's fields merge; the same row field on both sides conflicts",
      edited((r) => ({
        ...r,
        order_lines: [
          { _id: "a", line_quantity: 5, line_item: "Pump" },
          (r.order_lines as object[])[1],
        ],
      })),
      edited((r) => ({
        ...r,
        order_lines: [
          { _id: "a", line_quantity: 7, line_item: "Big pump" },
          (r.order_lines as object[])[1],
        ],
      })),
      {
        order_lines: [
          { _id: "a", line_quantity: 5, line_item: "Big pump" },
          { _id: "b", line_quantity: 2, line_item: "Hose" },
        ],
      },
      [{ field: "order_lines[a].line_quantity", mine: 5, theirs: 7, base: 1 }],
    ],
    [
      "a row removed by the user goes unless someone else changed it",
      edited((r) => ({ ...r, order_lines: [] })),
      edited((r) => ({
        ...r,
        order_lines: [
          (r.order_lines as object[])[0],
          { _id: "b", line_quantity: 9, line_item: "Hose" },
        ],
      })),
      { order_lines: [{ _id: "b", line_quantity: 9, line_item: "Hose" }] },
      [],
    ],
    [
      "a row someone else removed goes unless the user changed it",
      edited((r) => ({
        ...r,
        order_lines: [
          (r.order_lines as object[])[0],
          { _id: "b", line_quantity: 4, line_item: "Hose" },
        ],
      })),
      edited((r) => ({ ...r, order_lines: [] })),
      { order_lines: [{ _id: "b", line_quantity: 4, line_item: "Hose" }] },
      [],
    ],
  ])("%s", (_case, mine, theirs, expected, conflicts) => {
    const result = mergeRecords(base, mine, theirs);
    expect(result.merged).toMatchObject(expected);
    expect(result.conflicts).toEqual(conflicts);
  });

  it("keeps the user's meta__ fields and takes fields only the server has", () => {
    const mine = { ...base, meta__active_tab: "crew" };
    const theirs = { ...base, order_total: 12 };
    expect(mergeRecords(base, mine, theirs).merged).toMatchObject({
      meta__active_tab: "crew",
      order_total: 12,
    });
  });
});

describe("field paths", () => {
  it.each<[string, unknown, Partial<DocRecord>]>([
    ["order_notes", "Ring twice", { order_notes: "Ring twice" }],
    [
      "location_address.city",
      "Ogdenville",
      { location_address: { city: "Ogdenville", street: "1 Main St" } },
    ],
    [
      "order_lines[b].line_quantity",
      9,
      {
        order_lines: [
          { _id: "a", line_quantity: 1, line_item: "Pump" },
          { _id: "b", line_quantity: 9, line_item: "Hose" },
        ],
      },
    ],
  ])("writes %s and reads it back", (path, value, shape) => {
    const written = setAtFieldPath(base, path, value);
    expect(valueAtFieldPath(written, path)).toEqual(value);
    expect(written).toMatchObject(shape);
    expect(valueAtFieldPath(base, "order_notes")).toBe("Gate 1234");
  });

  it("removes a row for a null value at a row path, and adds a missing one", () => {
    const removed = setAtFieldPath(base, "order_lines[a]", null);
    expect(removed.order_lines).toEqual([{ _id: "b", line_quantity: 2, line_item: "Hose" }]);
    const added = setAtFieldPath(base, "order_lines[z]", { _id: "z" });
    expect((added.order_lines as object[]).at(-1)).toEqual({ _id: "z" });
  });

  it.each([
    ["order_notes", "order_notes", true],
    ["location_address.city", "location_address.city", true],
    ["location_address.city", "location_address", true],
    ["location_address", "location_address.city", true],
    ["order_lines[a].line_quantity", "order_lines", true],
    ["order_notes", "order_notes_extra", false],
    ["order_lines[a]", "order_line", false],
  ])("a conflict at %s concerns the field %s: %s", (field, key, concerns) => {
    expect(conflictConcerns(field, key)).toBe(concerns);
  });
});
