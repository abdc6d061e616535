import { describe, expect, it } from "vitest";
import { rowKeys, rowText } from "./ListSection.tsx";

describe("list rows as text", () => {
  const table = {
    section_table_schema: {
      section_table_columns: [{ section_key: "document_number" }, { section_key: "address.city" }],
    },
  };
  const card = {
    section_card_schema: { card_sections: [{ section_key: "sku" }, { section_type: "break" }] },
  };

  it.each([
    ["a table's columns", table, ["document_number", "address.city"]],
    ["a card's sections with keys", card, ["sku"]],
    ["nothing without either", {}, []],
  ])("come from %s", (_name, section, keys) => {
    expect(rowKeys(section)).toEqual(keys);
  });

  it.each([
    [{ document_number: "SO-1", address: { city: "Nashville" } }, "SO-1 · Nashville"],
    [{ document_number: "SO-2", address: {} }, "SO-2"],
    [{ document_title: "Only a title" }, "Only a title"],
  ])("%j reads %s", (row, text) => {
    expect(rowText(row, ["document_number", "address.city"])).toBe(text);
  });
});
