import { describe, expect, it } from "vitest";
import { calculationSources, headerTitleClassOf, readWorkspaceSchema } from "./schema.ts";

describe("readWorkspaceSchema", () => {
  it("reads a whole schema and keeps the fields it does not name", () => {
    const schema = readWorkspaceSchema({
      workspaceSchema: {
        sections: [{ section_type: "text_fragment", section_key: "name", section_span: 2 }],
        calculations: ["(doc) => ({})"],
        header_title_class: "os-bg--blue",
        can_save: true,
        can_files: false,
        header_menu: [{ header_menu_type: "menu_report" }],
        schema_version: 3,
      },
      box_ref: "company",
    });
    expect(schema).toEqual({
      sections: [{ section_type: "text_fragment", section_key: "name", section_span: 2 }],
      calculations: ["(doc) => ({})"],
      header_title_class: "os-bg--blue",
      can_save: true,
      can_files: false,
      header_menu: [{ header_menu_type: "menu_report" }],
      schema_version: 3,
    });
  });

  it.each<[string, unknown]>([
    ["no box configuration", null],
    ["a box configuration that is a list", [{ workspaceSchema: {} }]],
    ["a box configuration without a schema", { box_ref: "company" }],
    ["a schema that is a text", { workspaceSchema: "sections" }],
    ["a schema that is a list", { workspaceSchema: [] }],
  ])("is null for %s", (_case, boxConfig) => {
    expect(readWorkspaceSchema(boxConfig)).toBeNull();
  });

  it.each<[string, Record<string, unknown>]>([
    ["an empty schema", {}],
    [
      "fields of the wrong type",
      {
        sections: { a: { section_type: "text_fragment" } },
        calculations: "(doc) => ({})",
        header_title_class: 7,
        can_save: "yes",
        can_files: 1,
        header_menu: { label: "Print" },
      },
    ],
    ["an empty title class", { header_title_class: "" }],
  ])("leaves out what is missing or malformed in %s", (_case, workspaceSchema) => {
    expect(readWorkspaceSchema({ workspaceSchema })).toEqual({ calculations: [] });
  });

  it("keeps the section objects, in order, and holds their common fields to their types", () => {
    const schema = readWorkspaceSchema({
      workspaceSchema: {
        sections: [
          null,
          { section_type: "section_break" },
          "text_fragment",
          [],
          {
            section_type: 4,
            section_key: ["name"],
            section_label: "Name",
            section_span: "2",
            section_readonly: "true",
            section_rows: 3,
          },
        ],
      },
    });
    expect(schema?.sections).toEqual([
      { section_type: "section_break" },
      { section_label: "Name", section_rows: 3 },
    ]);
  });

  it("keeps an empty list of sections apart from no list", () => {
    expect(readWorkspaceSchema({ workspaceSchema: { sections: [] } })?.sections).toEqual([]);
    expect(readWorkspaceSchema({ workspaceSchema: {} })?.sections).toBeUndefined();
  });
});

describe("headerTitleClassOf", () => {
  it.each<[unknown, string | null]>([
    [{ workspaceSchema: { header_title_class: "os-bg--blue" } }, "os-bg--blue"],
    [{ workspaceSchema: { header_title_class: "" } }, null],
    [{ workspaceSchema: { header_title_class: 3 } }, null],
    [{ workspaceSchema: {} }, null],
    [{ header_title_class: "os-bg--blue" }, null],
    [null, null],
    [undefined, null],
  ])("of %j is %j", (boxConfig, titleClass) => {
    expect(headerTitleClassOf(boxConfig)).toBe(titleClass);
  });
});

describe("calculation sources", () => {
  it("takes texts, calculation_fn objects and function sources, skipping blank ones", () => {
    const fn = (doc: Record<string, unknown>) => ({ total: doc.a });
    const sources = calculationSources([
      "function (doc) { return {}; }",
      { calculation_fn: "(doc) => ({ b: 1 })" },
      "   ",
      { calculation_fn: "" },
      fn,
      42,
    ]);
    expect(sources).toHaveLength(3);
    expect(sources[2]).toContain("doc.a");
  });

  it("is empty for a schema without calculations", () => {
    expect(calculationSources(undefined)).toEqual([]);
  });
});
