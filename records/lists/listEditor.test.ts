import { describe, expect, it, vi } from "vitest";
import { createListEditor, type ListEditorInputs } from "./listEditor.ts";

function editor(rows: unknown[], overrides: Partial<ListEditorInputs> = {}) {
  const written: unknown[][] = [];
  const log = vi.fn();
  const made = createListEditor({
    record: { _id: "doc-1", name: "Acme", lines: rows },
    rows,
    listKey: "lines",
    entity: "order",
    schema: { card_ghost_line1: "$memo", card_ghost_line2: "$sku" },
    onChange: (name, value) => {
      expect(name).toBe("lines");
      written.push(value as unknown[]);
    },
    log,
    ...overrides,
  });
  return { made, written, log, last: () => written[written.length - 1] ?? [] };
}

describe("the edits of a list section", () => {
  it("builds each edit on the one before, also before the view draws again", () => {
    const { made, last } = editor([{ _id: "1", qty: 1 }]);
    made.field("id:1", "qty", 2);
    made.field("id:1", "memo", "pipe");
    expect(last()).toEqual([{ _id: "1", qty: 2, memo: "pipe" }]);
  });

  it("removes exactly one of two unsaved rows", () => {
    const { made, last } = editor([]);
    made.push({ title: "$name" });
    made.push({ title: "$name" });
    const [first, second] = last() as Record<string, unknown>[];
    expect(first?.title).toBe("Acme");
    made.remove(`tmp:${String(first?._tempId)}`);
    expect(last()).toEqual([second]);
  });

  it("puts a selected row first as temp and a pushed row last", () => {
    const { made, last } = editor([{ _id: "1" }]);
    made.add({ sku: "A" });
    made.push({ sku: "B" });
    const rows = last() as Record<string, unknown>[];
    expect(rows.map((row) => [row.sku, row.temp, typeof row._tempId])).toEqual([
      ["A", true, "string"],
      [undefined, undefined, "undefined"],
      ["B", undefined, "string"],
    ]);
  });

  it("writes nothing at a refused path and says so", () => {
    const { made, written, log } = editor([{ _id: "1" }]);
    made.field("id:1", "__proto__.polluted", 1);
    expect(written).toEqual([]);
    expect(log).toHaveBeenCalledWith("refused field path:", "__proto__.polluted");
  });

  it("describes a drag with the row, its record and the ghost lines", () => {
    const { made } = editor([]);
    expect(made.dragOf({ _id: "1", memo: "Pipe", sku: "" })).toEqual({
      lotRow: { _id: "1", memo: "Pipe", sku: "" },
      originDoc: { _id: "doc-1", name: "Acme", lines: [] },
      sourceEntity: "order",
      sourceField: "lines",
      sourceDocumentId: "doc-1",
      ghostLine1: "Pipe",
      ghostLine2: undefined,
    });
  });
});
