import { describe, expect, it } from "vitest";
import {
  displayText,
  hitLayout,
  optionClass,
  pickedText,
  readSearchHits,
  resultsDepth,
  searchBody,
  withRecord,
  type SearchHit,
} from "./searchHits.ts";

function hit(row: Record<string, unknown>): SearchHit {
  const [read] = readSearchHits({ hits: [{ _id: "h1", ...row }] });
  if (!read) throw new Error("the row was not read");
  return read;
}

describe("searchBody", () => {
  it.each([
    ["", {}, { q: "*" }],
    ["   ", {}, { q: "*" }],
    ["  acme  ", {}, { q: "acme" }],
    ["a", { entity: "contact" }, { q: "a", entity: "contact" }],
    ["a", { entity: "contact", parentId: "c1" }, { q: "a", entity: "contact", parentId: "c1" }],
    ["a", { entity: "contact", parentId: null, tags: [] }, { q: "a", entity: "contact" }],
    ["a", { tags: ["billing"] }, { q: "a", tags: ["billing"] }],
  ])("sends %j with scope %j as %j", (text, scope, body) => {
    expect(searchBody(text, scope)).toEqual(body);
  });
});

describe("readSearchHits", () => {
  it.each([
    ["no answer", null],
    ["no list", { hits: "x" }],
    ["rows without ids", { hits: [{}, null, "x", { _id: "" }, { _id: {} }] }],
  ])("reads %s as no hits", (_name, answer) => {
    expect(readSearchHits(answer)).toEqual([]);
  });

  it("keeps the whole row, takes `id` when `_id` is missing and holds fields to their types", () => {
    const [first, second] = readSearchHits({
      hits: [
        {
          _id: "a",
          document_title: "Acme",
          document_number: 12,
          document_tags: ["x", 3],
          highlights: [{ field: "document_title", snippet: "<mark>Ac</mark>me" }, { field: 1 }],
          extra: true,
        },
        { id: 7, document_title: null },
      ],
    });
    expect(first?.raw).toMatchObject({ _id: "a", extra: true });
    expect(first).toMatchObject({ number: "12", tags: ["x"], title: "Acme" });
    expect(first?.highlights).toEqual([{ field: "document_title", snippet: "<mark>Ac</mark>me" }]);
    expect(second?.raw).toEqual({ id: 7, _id: "7", document_title: null });
    expect(second?.title).toBe("");
  });
});

describe("option classes by depth", () => {
  it.each([
    [undefined, "ac__option"],
    [1, "ac__option"],
    [2, "ac__option ac__option--rich"],
    [3, "ac__option ac__option--rich ac__option--full"],
    [4, "ac__option"],
    ["3", "ac__option"],
  ])("depth %j gives %j", (depth, classes) => {
    expect(optionClass(resultsDepth(depth))).toBe(classes);
  });
});

describe("display texts", () => {
  it.each([
    [{ document_title: "Acme", name: "ACME Ltd" }, "name", "ACME Ltd"],
    [{ document_title: "Acme" }, "name", "Acme"],
    [{ document_title: "Acme" }, undefined, "Acme"],
    [{ number: 42 }, "number", "42"],
    [null, undefined, ""],
    ["Acme", undefined, ""],
  ])("a value %j with display key %j shows %j", (value, key, text) => {
    expect(displayText(value, key)).toBe(text);
  });

  it.each([
    [{ document_title: "Acme", name: "ACME Ltd" }, "name", "Acme"],
    [{ name: "ACME Ltd" }, "name", "ACME Ltd"],
    [{}, "name", ""],
  ])("a picked hit %j with display key %j shows %j", (row, key, text) => {
    expect(pickedText(hit(row), key)).toBe(text);
  });
});

describe("hitLayout", () => {
  const row = {
    document_entity: "company",
    document_number: "C-7",
    document_title: "Acme & Sons",
    document_sub_title: "HVAC",
    document_description: "Austin",
    document_tags: ["vip"],
    highlights: [
      { field: "document_title", snippet: "<mark>Acme</mark> &amp; Sons" },
      { field: "document_description", snippet: "<em>Aus</em>tin <b>x</b>" },
    ],
  };
  const texts = (lines: { className: string; pieces: { text: string; marked: boolean }[] }[]) =>
    lines.map((line) => [
      line.className,
      line.pieces.map((p) => (p.marked ? `[${p.text}]` : p.text)).join(""),
    ]);

  it.each([
    [
      1,
      [],
      [
        ["ac__title", "[Acme] & Sons"],
        ["ac__sub", "C-7"],
      ],
      [],
    ],
    [
      2,
      [],
      [
        ["ac__title", "[Acme] & Sons"],
        ["ac__subtitle", "HVAC"],
        ["ac__desc", "[Aus]tin <b>x</b>"],
      ],
      [],
    ],
    [
      3,
      [
        ["ac__entity", "Companies"],
        ["ac__sub", "C-7"],
      ],
      [
        ["ac__title", "[Acme] & Sons"],
        ["ac__subtitle", "HVAC"],
        ["ac__desc", "[Aus]tin <b>x</b>"],
      ],
      ["vip"],
    ],
  ] as const)("at depth %i shows the highlighted fields as text", (depth, side, main, tags) => {
    const layout = hitLayout(hit(row), depth, (entity) =>
      entity === "company" ? "Companies" : "",
    );
    expect(texts(layout.side)).toEqual(side);
    expect(texts(layout.main)).toEqual(main);
    expect(layout.tags).toEqual(tags);
  });

  it("leaves out empty lines and falls back to the entity itself for its name", () => {
    const layout = hitLayout(
      hit({ document_entity: "zone", document_title: "North" }),
      3,
      () => "",
    );
    expect(texts(layout.side)).toEqual([["ac__entity", "zone"]]);
    expect(texts(layout.main)).toEqual([["ac__title", "North"]]);
  });
});

describe("withRecord", () => {
  it("adds a record once by its id", () => {
    const list = [{ _id: "a" }];
    expect(withRecord(list, { _id: "b" })).toEqual([{ _id: "a" }, { _id: "b" }]);
    expect(withRecord(list, { _id: "a", document_title: "again" })).toEqual([{ _id: "a" }]);
  });
});
