import { describe, expect, it } from "vitest";
import type { StoredRecord } from "../db/records";
import { lastChangedBy, valueAt } from "./changedBy";

const RECORD: StoredRecord = {
  _id: "o1",
  order_notes: "Gate 1234",
  location_address: { city: "Springfield", street: "1 Main St" },
  order_lines: [
    { _id: "a", line_quantity: 1 },
    { _id: "a]", line_quantity: 2 },
    { _id: "b.c", line_quantity: 3 },
  ],
};

describe("valueAt", () => {
  it.each([
    ["order_notes", "Gate 1234"],
    ["location_address", RECORD.location_address],
    ["location_address.city", "Springfield"],
    ["location_address.zipcode", undefined],
    ["order_lines", RECORD.order_lines],
    ["order_lines[a]", { _id: "a", line_quantity: 1 }],
    ["order_lines[a].line_quantity", 1],
    ["order_lines[a]].line_quantity", 2],
    ["order_lines[b.c].line_quantity", 3],
    ["order_lines[gone]", undefined],
    ["order_lines[gone].line_quantity", undefined],
    ["order_notes.city", undefined],
    ["missing", undefined],
  ])("reads %s", (path, expected) => {
    expect(valueAt(RECORD, path)).toEqual(expected);
  });
});

describe("lastChangedBy", () => {
  /** States of one record: base by nobody, then saves by the named users. */
  const states: StoredRecord[] = [
    { _id: "o1", order_notes: "base", order_status: "draft", order_lines: [{ _id: "a", q: 1 }] },
    {
      _id: "o1",
      order_notes: "by ann",
      order_status: "draft",
      order_lines: [{ _id: "a", q: 1 }],
      updated_by: "ann",
    },
    {
      _id: "o1",
      order_notes: "by ann",
      order_status: "scheduled",
      order_lines: [{ _id: "a", q: 2 }],
      updated_by: "bo",
    },
    {
      _id: "o1",
      order_notes: "by ann",
      order_status: "scheduled",
      order_lines: [{ _id: "a", q: 2 }],
      order_priority: "high",
      updated_by: "cy",
    },
  ];

  it.each([
    ["order_notes", "base", "ann"],
    ["order_status", "base", "bo"],
    ["order_lines[a].q", "base", "bo"],
    ["order_lines[a]", "base", "bo"],
    ["order_priority", "base", "cy"],
    ["order_company", "base", undefined],
  ] as const)("names who last changed %s (first state: %s)", (path, first, expected) => {
    expect(lastChangedBy(states, path, first)).toBe(expected);
  });

  it("names the saver of the first kept state when the base is not kept", () => {
    expect(lastChangedBy(states.slice(1), "order_notes", "later")).toBe("ann");
    expect(lastChangedBy(states.slice(1), "order_notes", "base")).toBeUndefined();
  });

  it("names nobody when the changing state does not say who saved it", () => {
    const [base, ann] = states;
    const { updated_by: _by, ...anonymous } = ann!;
    expect(lastChangedBy([base!, anonymous], "order_notes", "base")).toBeUndefined();
  });
});
