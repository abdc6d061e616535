import { describe, expect, it } from "vitest";
import { readSearchHit, readSearchHits } from "../decode/searchHits.ts";
import { hitDisplay, type HitDisplay } from "./hitDisplay.ts";

const plain = (text: string) => [{ text, marked: false }];
const entityMap = { company: "Companies", order: "Orders" };

function shown(raw: Record<string, unknown>): HitDisplay {
  const hit = readSearchHit({ id: "1", document_entity: "company", ...raw });
  if (!hit) throw new Error("unreadable hit");
  return hitDisplay(hit, entityMap);
}

describe("hitDisplay", () => {
  it.each([
    ["the entity's display name", { document_entity: "order" }, { entity: "Orders" }],
    ["the raw entity when unnamed", { document_entity: "staff" }, { entity: "staff" }],
    ["no inherited names", { document_entity: "constructor" }, { entity: "constructor" }],
    [
      "plain field texts, markup and entities kept as typed",
      { document_title: "A &amp; <b>B</b>", document_number: "C-1" },
      { title: plain("A &amp; <b>B</b>"), number: plain("C-1") },
    ],
    [
      "a highlight snippet in place of its field",
      {
        document_title: "Acme",
        highlights: [{ field: "document_title", snippet: "<mark>Ac</mark>me &amp; co" }],
      },
      {
        title: [
          { text: "Ac", marked: true },
          { text: "me & co", marked: false },
        ],
      },
    ],
    [
      "a sub title from its highlight alone, no description",
      { highlights: [{ field: "document_sub_title", snippet: "<mark>HVAC</mark>" }] },
      { subTitle: [{ text: "HVAC", marked: true }], description: null, passage: null },
    ],
    [
      "the passage split, other markup as text",
      { document_blob_snippet: '…gate <mark>code</mark> <img src=x onerror="1">…' },
      {
        passage: [
          { text: "…gate ", marked: false },
          { text: "code", marked: true },
          { text: ' <img src=x onerror="1">…', marked: false },
        ],
      },
    ],
    ["the tags", { document_tags: ["billing", 3, null] }, { tags: ["billing", "3"] }],
  ])("shows %s", (_, raw, expected) => {
    expect(shown(raw)).toMatchObject(expected);
  });
});

describe("readSearchHits", () => {
  it.each([
    ["no answer", null, []],
    ["no hits", {}, []],
    ["hits not a list", { hits: "x" }, []],
    [
      "hits without id or entity left out",
      { hits: [{ id: "1" }, { document_entity: "order" }, 7, { _id: 2, document_model: "order" }] },
      [{ id: "2", entity: "order" }],
    ],
  ])("reads %s", (_, answer, expected) => {
    expect(readSearchHits(answer)).toMatchObject(expected);
  });

  it("keeps the hit as sent for the window it opens", () => {
    const raw = { id: "9", document_entity: "order", document_title: "T", extra: 1 };
    expect(readSearchHits({ hits: [raw] })[0]?.raw).toBe(raw);
  });
});
