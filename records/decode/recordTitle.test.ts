import { describe, expect, it } from "vitest";
import { recordTitle, windowTitle } from "./recordTitle.ts";

describe("recordTitle", () => {
  it.each<[string, unknown, string | undefined]>([
    ["the title before the number", { document_title: "Acme", document_number: "C-1" }, "Acme"],
    ["the number for an empty title", { document_title: "", document_number: "C-1" }, "C-1"],
    ["a number as the number", { document_title: "", document_number: 5 }, "5"],
    ["a number as the title", { document_title: 12, document_number: "C-1" }, "12"],
    ["zero as the number", { document_number: 0 }, "0"],
    [
      "the number when the title is no text",
      { document_title: { a: 1 }, document_number: "N" },
      "N",
    ],
    ["a title of spaces as it is", { document_title: " " }, " "],
    ["nothing for empty fields", { document_title: "", document_number: "" }, undefined],
    [
      "nothing for fields of other kinds",
      { document_title: null, document_number: true },
      undefined,
    ],
    ["nothing for a record without the fields", { company_name: "Acme" }, undefined],
    ["nothing for no record", null, undefined],
    ["nothing for a list", [{ document_title: "Acme" }], undefined],
    ["nothing for a text", "Acme", undefined],
  ])("reads %s", (_case, record, title) => {
    expect(recordTitle(record)).toBe(title);
  });
});

describe("the window title", () => {
  it.each([
    [{ document_title: "Acme", document_number: "C-1" }, "Acme"],
    [{ document_title: "", document_number: "C-1" }, "C-1"],
    [{}, "company"],
  ])("of %j is %s", (record, title) => {
    expect(windowTitle(record, "company")).toBe(title);
  });

  it.each([[""], [null], [undefined]])(
    "is empty without a record title or entity (%j)",
    (entity) => {
      expect(windowTitle({}, entity)).toBe("");
      expect(windowTitle(null, entity)).toBe("");
    },
  );
});
