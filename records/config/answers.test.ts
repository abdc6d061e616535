import { describe, expect, it } from "vitest";
import { readLookupAnswer, readUserConfig } from "./answers.ts";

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

  it("gives a menu without sections an empty list of them", () => {
    expect(readUserConfig({ menuDoc: { menu_default_section: "Sales" } }).menuDoc).toEqual({
      menu_default_section: "Sales",
      menu_configs: [],
    });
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
});
