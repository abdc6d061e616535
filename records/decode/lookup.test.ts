import { describe, expect, it } from "vitest";
import { changedNothing, lookupDocOf, readLookupAnswer, readUserConfig } from "./lookup.ts";

describe("readUserConfig", () => {
  it.each<[string, unknown]>([
    ["an empty answer", {}],
    ["no answer at all", null],
    [
      "fields of the wrong type",
      {
        menuDoc: "menu",
        entityMap: [],
        defaultTZ: 5,
        globalSelects: null,
        dropRules: "none",
        linkCount: "3",
        currentUserId: { id: 1 },
        lookupDoc: [],
      },
    ],
  ])("falls back to the documented defaults for %s", (_case, answer) => {
    expect(readUserConfig(answer)).toEqual({
      menuDoc: null,
      entityMap: {},
      defaultTZ: undefined,
      globalSelects: {},
      dropRules: {},
      linkCount: null,
      reminderCount: null,
      flagCount: null,
      currentUserId: null,
      lookupDoc: undefined,
    });
  });

  it("reads a whole answer", () => {
    const menuDoc = {
      menu_default_section: "Sales",
      menu_configs: [
        {
          menu_section: "Sales",
          menu_section_default_entity: "order",
          menu_section_entities: [{ menu_entity: "order", menu_title: "Orders" }],
        },
      ],
    };
    expect(
      readUserConfig({
        menuDoc,
        entityMap: { order: "Order" },
        defaultTZ: "Europe/Paris",
        globalSelects: { colours: [{ select_value: 1, select_label: "Red" }] },
        dropRules: { order: ["note"] },
        linkCount: 2,
        reminderCount: 0,
        flagCount: 7,
        currentUserId: 31,
        lookupDoc: { _id: "l1", lookup_entity: "order" },
      }),
    ).toEqual({
      menuDoc,
      entityMap: { order: "Order" },
      defaultTZ: "Europe/Paris",
      globalSelects: { colours: [{ select_value: 1, select_label: "Red" }] },
      dropRules: { order: ["note"] },
      linkCount: 2,
      reminderCount: 0,
      flagCount: 7,
      currentUserId: "31",
      lookupDoc: { _id: "l1", lookup_entity: "order" },
    });
  });

  it("gives a menu without sections an empty list of them", () => {
    expect(readUserConfig({ menuDoc: { menu_default_section: "Sales" } }).menuDoc).toEqual({
      menu_default_section: "Sales",
      menu_configs: [],
    });
  });

  it("keeps the menu entries it can read, with texts where texts belong", () => {
    const menuDoc = readUserConfig({
      menuDoc: {
        menu_default_section: 3,
        menu_configs: [
          "Sales",
          {
            menu_section: "Sales",
            menu_section_default_entity: null,
            menu_section_entities: [null, { menu_entity: "order" }, { menu_title: 5 }],
          },
          { menu_section_entities: "order" },
        ],
      },
    }).menuDoc;
    expect(menuDoc).toEqual({
      menu_configs: [
        {
          menu_section: "Sales",
          menu_section_entities: [
            { menu_entity: "order", menu_title: "" },
            { menu_entity: "", menu_title: "" },
          ],
        },
        { menu_section: "", menu_section_entities: [] },
      ],
    });
  });

  it.each<[string, unknown, Record<string, unknown>]>([
    ["names that are not texts", { order: "Order", quote: 4, lead: null }, { order: "Order" }],
    ["a list", ["Order"], {}],
  ])("keeps only text entity names from %s", (_case, entityMap, expected) => {
    expect(readUserConfig({ entityMap }).entityMap).toEqual(expected);
  });

  it("keeps the shared select lists that are lists, with their option objects", () => {
    const globalSelects = readUserConfig({
      globalSelects: {
        colours: [{ select_value: "r", select_label: "Red" }, "blue", { select_value: 2 }],
        sizes: "S,M,L",
      },
    }).globalSelects;
    expect(globalSelects).toEqual({
      colours: [
        { select_value: "r", select_label: "Red" },
        { select_value: 2, select_label: "" },
      ],
    });
  });

  it.each<[unknown, string | null]>([
    ["u1", "u1"],
    [7, "7"],
    ["", null],
    [{ id: 1 }, null],
    [undefined, null],
  ])("reads the user id %j as %j", (currentUserId, id) => {
    expect(readUserConfig({ currentUserId }).currentUserId).toBe(id);
  });
});

describe("lookupDocOf", () => {
  it.each<[unknown, unknown]>([
    [
      { lookupDoc: { _id: "l1", lookup_page: "odd", extra: [1] } },
      { _id: "l1", lookup_page: "odd", extra: [1] },
    ],
    [{ lookupDoc: [] }, undefined],
    [{ lookupDoc: null }, undefined],
    [{}, undefined],
    [null, undefined],
  ])("of %j is %j, as it came", (answer, lookup) => {
    expect(lookupDocOf(answer)).toEqual(lookup);
  });
});

describe("changedNothing", () => {
  it.each<[unknown, boolean]>([
    [{ no_changes: true }, true],
    [{ no_changes: "true" }, false],
    [{ lookupDoc: {} }, false],
    [[{ no_changes: true }], false],
    [null, false],
  ])("of %j is %s", (answer, nothing) => {
    expect(changedNothing(answer)).toBe(nothing);
  });
});

describe("readLookupAnswer", () => {
  it("falls back to empty values and keeps the page absent without results", () => {
    expect(readLookupAnswer({ tableColumns: "x", results: null })).toEqual({
      lookupDoc: {},
      filterDoc: {},
      tableColumns: [],
      tableFilters: [],
      tableSortings: [],
      tableReports: [],
      vantleViewTypes: [],
    });
  });

  it.each<[string, unknown, { hits: unknown[]; hitsPages: number }]>([
    ["results without hits or a page count", {}, { hits: [], hitsPages: 0 }],
    [
      "a page count that is not a number",
      { hits: [], hits_pages: "2" },
      { hits: [], hitsPages: 0 },
    ],
    [
      "hits and pages",
      { hits: [{ _id: "a" }], hits_pages: 3 },
      { hits: [{ _id: "a" }], hitsPages: 3 },
    ],
  ])("reads %s", (_case, results, expected) => {
    expect(readLookupAnswer({ results }).results).toEqual(expected);
  });

  it("keeps only rows with a text id", () => {
    const hits = [
      { _id: "a" },
      { _id: 3 },
      { _id: "" },
      { name: "no id" },
      null,
      "b",
      { _id: "c", x: 1 },
    ];
    expect(readLookupAnswer({ results: { hits, hits_pages: 1 } }).results?.hits).toEqual([
      { _id: "a" },
      { _id: "c", x: 1 },
    ]);
  });

  it("keeps the entries of each list it can read", () => {
    const read = readLookupAnswer({
      tableColumns: [{ table_column_key: "name" }, "name", null],
      tableFilters: [[], { section_key: "status" }],
      tableSortings: [
        { sort_key: "name", sort_label: "Name" },
        { sort_key: "date" },
        { sort_label: "No key" },
        { sort_key: "", sort_label: "Empty key" },
        "name",
      ],
      tableReports: [
        { report_name: "invoice", report_title: "Invoice" },
        { type: "action_break" },
        { report_name: 5, report_title: null, extra: true },
        "summary",
      ],
      vantleViewTypes: [
        { vantle_view_style: "table_view", vantle_view_label: "Table" },
        { vantle_view_style: "card_view", vantle_view_label: "Cards" },
        { vantle_view_style: "map_view" },
        { vantle_view_label: "No style" },
        "tree_view",
      ],
    });
    expect(read).toEqual({
      lookupDoc: {},
      filterDoc: {},
      tableColumns: [{ table_column_key: "name" }],
      tableFilters: [{ section_key: "status" }],
      tableSortings: [
        { sort_key: "name", sort_label: "Name" },
        { sort_key: "date", sort_label: "" },
      ],
      tableReports: [
        { report_name: "invoice", report_title: "Invoice" },
        { type: "action_break" },
        { extra: true },
      ],
      vantleViewTypes: [
        { vantle_view_style: "table_view", vantle_view_label: "Table" },
        { vantle_view_style: "map_view", vantle_view_label: "" },
      ],
    });
  });
});
