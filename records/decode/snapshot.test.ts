import { describe, expect, it } from "vitest";
import { readSnapshotAnswer } from "./snapshot.ts";

describe("readSnapshotAnswer", () => {
  it("reads a whole answer", () => {
    expect(
      readSnapshotAnswer({
        data: { _id: 5, document_title: "Pump" },
        diff: { a: "changed", "rows[r1].qty": "added" },
        array_summaries: { lines: "changed" },
        box_config: { workspaceSchema: {} },
        entity: "asset",
        created_date: "2026-03-01T10:00:00Z",
        created_by: { user_full_name: "Ann" },
        older_id: 11,
        newer_id: "13",
      }),
    ).toEqual({
      data: { _id: 5, document_title: "Pump" },
      diff: { a: "changed", "rows[r1].qty": "added" },
      arraySummaries: { lines: "changed" },
      boxConfig: { workspaceSchema: {} },
      entity: "asset",
      createdDate: "2026-03-01T10:00:00Z",
      createdBy: { user_full_name: "Ann" },
      olderId: "11",
      newerId: "13",
    });
  });

  const EMPTY = {
    data: null,
    diff: null,
    arraySummaries: {},
    boxConfig: null,
    entity: undefined,
    createdDate: null,
    createdBy: null,
    olderId: null,
    newerId: null,
  };

  it.each<[string, Record<string, unknown>]>([
    ["an empty answer", {}],
    [
      "fields of the wrong type",
      {
        data: "Pump",
        diff: ["a"],
        array_summaries: "none",
        box_config: [],
        entity: "",
        created_date: 1767225600000,
        created_by: "Ann",
        older_id: "",
        newer_id: { _id: 13 },
      },
    ],
  ])("falls back to absent values for %s", (_case, answer) => {
    expect(readSnapshotAnswer(answer)).toEqual(EMPTY);
  });

  it("keeps only the text statuses of the difference maps", () => {
    const read = readSnapshotAnswer({ diff: { a: "changed", b: 1 }, array_summaries: { t: null } });
    expect(read?.diff).toEqual({ a: "changed" });
    expect(read?.arraySummaries).toEqual({});
  });

  it.each([[null], [[]], ["snapshot"], [3]])("is null for %j", (answer) => {
    expect(readSnapshotAnswer(answer)).toBeNull();
  });
});
