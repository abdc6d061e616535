import { describe, expect, it } from "vitest";
import {
  chooseFirstLookup,
  chooseViewStyle,
  flaggedFromRows,
  menuStateOf,
  mergeFlaggedDocs,
  mergeTableRows,
  pagingTarget,
  typedPage,
  withoutCardView,
} from "./lookupRules.ts";
import type { HitDoc, LookupDoc, MenuDoc, ViewType } from "./types.ts";

const views = (...styles: string[]): ViewType[] =>
  styles.map((style) => ({ vantle_view_style: style, vantle_view_label: style }));

describe("pagingTarget", () => {
  it.each<[string, LookupDoc, number, -1 | 1, number | null]>([
    ["no pages", {}, 0, 1, null],
    ["no pages, backwards", { lookup_page: 2 }, 0, -1, null],
    ["back on the first page", {}, 3, -1, null],
    ["back on the first page, stored as 0", { lookup_page: 0 }, 3, -1, null],
    ["forward on the last page", { lookup_page: 2 }, 3, 1, null],
    ["forward on a single page", {}, 1, 1, null],
    ["forward from the first page", {}, 3, 1, 1],
    ["back from the last page", { lookup_page: 2 }, 3, -1, 1],
    ["forward in the middle", { lookup_page: 1 }, 3, 1, 2],
  ])("%s", (_case, lookup, hitPages, delta, expected) => {
    expect(pagingTarget(lookup, hitPages, delta)).toBe(expected);
  });
});

describe("typedPage", () => {
  it.each<[string, string, LookupDoc, number, ReturnType<typeof typedPage>]>([
    ["zero", "0", { lookup_page: 1 }, 5, { kind: "reset", text: "2" }],
    ["letters", "abc", { lookup_page: 1 }, 5, { kind: "reset", text: "2" }],
    ["empty", "", {}, 5, { kind: "reset", text: "1" }],
    ["negative", "-2", {}, 5, { kind: "reset", text: "1" }],
    ["above the page count", "6", { lookup_page: 4 }, 5, { kind: "reset", text: "5" }],
    ["any page when there are none", "1", {}, 0, { kind: "reset", text: "1" }],
    ["the current page", "2", { lookup_page: 1 }, 5, { kind: "stay" }],
    ["the first page with no page stored", "1", {}, 5, { kind: "stay" }],
    ["another page", "4", { lookup_page: 1 }, 5, { kind: "go", page: 3 }],
    ["leading digits only", "3rd", {}, 5, { kind: "go", page: 2 }],
    ["the last page", "5", {}, 5, { kind: "go", page: 4 }],
  ])("%s", (_case, input, lookup, hitPages, expected) => {
    expect(typedPage(input, lookup, hitPages)).toEqual(expected);
  });
});

describe("chooseViewStyle", () => {
  it.each<[string, string | undefined, ViewType[], string]>([
    ["the stored style when offered", "map_view", views("table_view", "map_view"), "map_view"],
    ["card view shows as table view", "card_view", views("map_view", "table_view"), "table_view"],
    ["an unoffered style gives the first offered", "tree_view", views("map_view"), "map_view"],
    [
      "card view not offered as table gives the first",
      "card_view",
      views("tree_view"),
      "tree_view",
    ],
    ["no stored style gives the first offered", undefined, views("tree_view"), "tree_view"],
    ["nothing offered gives table view", "map_view", [], "table_view"],
  ])("%s", (_case, stored, types, expected) => {
    const lookup: LookupDoc = stored === undefined ? {} : { lookup_view_style: stored };
    expect(chooseViewStyle(lookup, types)).toBe(expected);
  });

  it("drops offered card views", () => {
    expect(withoutCardView(views("card_view", "table_view", "card_view"))).toEqual(
      views("table_view"),
    );
  });
});

describe("mergeTableRows", () => {
  const rows: HitDoc[] = [
    { _id: "a", title: "A", total: 1 },
    { _id: "b", title: "B", total: 2 },
    { _id: "c", title: "C", total: 3 },
  ];
  const changes = (...docs: Record<string, unknown>[]) =>
    new Map(docs.map((doc) => [String(doc._id), doc]));

  it("merges into the rows of the same ids, keeping fields the changes lack and untouched rows", () => {
    const merged = mergeTableRows(
      rows,
      changes({ _id: "c", total: 9 }, { _id: "a", total: 5, status: "done" }),
    );
    expect(merged).toEqual([
      { _id: "a", title: "A", total: 5, status: "done" },
      rows[1],
      { _id: "c", title: "C", total: 9 },
    ]);
    expect(merged).not.toBe(rows);
    expect(merged[1]).toBe(rows[1]);
    expect(rows[0]).toEqual({ _id: "a", title: "A", total: 1 });
  });

  it.each<[string, Map<string, Record<string, unknown>>]>([
    ["a record not on the page", changes({ _id: "z", total: 9 })],
    ["no change at all", changes()],
  ])("leaves the page itself for %s", (_case, change) => {
    expect(mergeTableRows(rows, change)).toBe(rows);
  });
});

describe("chooseFirstLookup", () => {
  const menu: MenuDoc = {
    menu_default_section: "Sales",
    menu_configs: [
      { menu_section: "People", menu_section_entities: [], menu_section_default_entity: "contact" },
      { menu_section: "Sales", menu_section_entities: [], menu_section_default_entity: "order" },
    ],
  };

  it.each<[string, LookupDoc | undefined, MenuDoc | null, LookupDoc | undefined]>([
    [
      "the last lookup when it names an entity",
      { _id: "l1", lookup_entity: "company" },
      menu,
      { _id: "l1", lookup_entity: "company" },
    ],
    [
      "the default section's entity otherwise",
      { _id: "l1" },
      menu,
      { lookup_section: "Sales", lookup_entity: "order" },
    ],
    [
      "the last lookup unchanged without a default entity",
      { _id: "l1" },
      { menu_default_section: "None", menu_configs: menu.menu_configs },
      { _id: "l1" },
    ],
    ["nothing without a menu or a last lookup", undefined, null, undefined],
  ])("%s", (_case, last, menuDoc, expected) => {
    expect(chooseFirstLookup(last, menuDoc)).toEqual(expected);
  });
});

describe("menuStateOf", () => {
  it("is empty without a menu", () => {
    expect(menuStateOf(null, { lookup_section: "Sales", lookup_entity: "order" })).toEqual({
      sections: [],
      currentSection: "",
      currentEntity: "",
      currentSectionTitle: "",
    });
  });

  it.each<[string, LookupDoc, string]>([
    ["a known section", { lookup_section: "Sales", lookup_entity: "order" }, "Sales"],
    ["an unknown section", { lookup_section: "Gone", lookup_entity: "order" }, ""],
  ])("names the title of %s", (_case, lookup, title) => {
    const menu: MenuDoc = {
      menu_configs: [{ menu_section: "Sales", menu_section_entities: [] }],
    };
    expect(menuStateOf(menu, lookup)).toEqual({
      sections: menu.menu_configs,
      currentSection: lookup.lookup_section,
      currentEntity: "order",
      currentSectionTitle: title,
    });
  });
});

describe("flagged documents", () => {
  it("are built from the rows flagged on the page", () => {
    expect(
      flaggedFromRows([
        { _id: "a", document_flagged: true },
        { _id: "b", document_flagged: false },
        { _id: "c" },
        { _id: "d", document_flagged: "true" },
      ]),
    ).toEqual({ a: true });
  });

  it("accumulate consecutive pushed changes", () => {
    const first = mergeFlaggedDocs({}, { a: true });
    const second = mergeFlaggedDocs(first, { b: true, a: false });
    expect(second).toEqual({ b: true });
    expect(first).toEqual({ a: true });
  });

  it.each<[string, Record<string, unknown>, Record<string, true>]>([
    ["keeps ids not named", { c: true }, { a: true, b: true, c: true }],
    ["removes on false", { a: false }, { b: true }],
    ["removes on any value but true", { a: null, b: 1 }, {}],
    ["ignores removing an unknown id", { z: false }, { a: true, b: true }],
  ])("%s", (_case, update, expected) => {
    expect(mergeFlaggedDocs({ a: true, b: true }, update)).toEqual(expected);
  });
});
