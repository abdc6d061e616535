import { describe, expect, it } from "vitest";
import { readConflictAnswer, readCreatedId, readRecordAnswer, readSavedRecord } from "./record.ts";

describe("readRecordAnswer", () => {
  it.each<[string, unknown, ReturnType<typeof readRecordAnswer>]>([
    [
      "a record with its layout",
      { _id: "c1", name: "Acme", box_config: { workspaceSchema: {} } },
      { record: { _id: "c1", name: "Acme" }, boxConfig: { workspaceSchema: {} } },
    ],
    ["a record without a layout", { _id: "c1" }, { record: { _id: "c1" }, boxConfig: null }],
    [
      "a layout that is no object",
      { _id: "c1", box_config: "layout" },
      { record: { _id: "c1" }, boxConfig: null },
    ],
    ["an empty record", {}, { record: {}, boxConfig: null }],
    ["no answer", null, null],
    ["a list", [{ _id: "c1" }], null],
    ["a text", "c1", null],
  ])("reads %s", (_case, answer, read) => {
    expect(readRecordAnswer(answer)).toEqual(read);
  });
});

describe("readSavedRecord", () => {
  it.each<[string, unknown, ReturnType<typeof readSavedRecord>]>([
    [
      "the saved record without its layout fields",
      { document: { _id: "c1", name: "Acme", box_config: {}, box_ref: "x" } },
      { _id: "c1", name: "Acme" },
    ],
    ["a saved record that is no object", { document: ["c1"] }, null],
    ["an answer without a record", { ok: true }, null],
    ["no answer", undefined, null],
  ])("reads %s", (_case, answer, read) => {
    expect(readSavedRecord(answer)).toEqual(read);
  });
});

describe("readCreatedId", () => {
  it.each<[unknown, string | null]>([
    [{ document_id: "n1" }, "n1"],
    [{ document_id: 42 }, "42"],
    [{ document_id: "" }, null],
    [{ document_id: { _id: "n1" } }, null],
    [{}, null],
    [null, null],
    ["n1", null],
  ])("of %j is %j", (answer, id) => {
    expect(readCreatedId(answer)).toBe(id);
  });
});

describe("readConflictAnswer", () => {
  const current = { _id: "o1", order_notes: "Ring twice", document_revision: 4 };
  it.each<[string, unknown, ReturnType<typeof readConflictAnswer>]>([
    [
      "a conflict answer",
      {
        error: "changed",
        conflicts: [
          { field: "order_notes", mine: "Side door", theirs: "Ring twice", base: "Gate" },
        ],
        current: { ...current, box_config: {} },
      },
      {
        conflicts: [{ field: "order_notes", theirs: "Ring twice", base: "Gate", by: null }],
        current,
      },
    ],
    [
      "names from the answer, entries without a field dropped, absent values as null",
      {
        changed_by: "Ada",
        conflicts: [
          { field: "inactive", theirs: true },
          { theirs: 1 },
          { field: "x", changed_by: "Bo" },
        ],
        current,
      },
      {
        conflicts: [
          { field: "inactive", theirs: true, base: null, by: "Ada" },
          { field: "x", theirs: null, base: null, by: "Bo" },
        ],
        current,
      },
    ],
    ["no current record", { conflicts: [{ field: "a" }] }, null],
    ["not an object", "Conflict", null],
  ])("reads %s", (_case, answer, expected) => {
    expect(readConflictAnswer(answer)).toEqual(expected);
  });
});
