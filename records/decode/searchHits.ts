// The answer of `api/searchMaster`: the hits of a record search. A hit that
// names no record (no id or no entity) is left out; every other field is
// optional and read as text, so the views never check a shape again.

import { asRecord, isRecord, listOf, textOf, type JsonObject } from "../../client/decode/json.ts";

/** The fields a hit can carry a highlight snippet for. */
export type HighlightField =
  "document_number" | "document_title" | "document_sub_title" | "document_description";

export interface SearchHit {
  /** The record's id, as text. */
  id: string;
  entity: string;
  number: string | undefined;
  title: string | undefined;
  subTitle: string | undefined;
  description: string | undefined;
  /** A passage of the record's stored text with highlight markup. */
  passage: string | undefined;
  tags: string[];
  /** Highlight snippets (with markup) by field. */
  highlights: Partial<Record<HighlightField, string>>;
  /** The hit as the server sent it: a chosen hit goes to its window as extra fields. */
  raw: JsonObject;
}

const HIGHLIGHT_FIELDS: readonly HighlightField[] = [
  "document_number",
  "document_title",
  "document_sub_title",
  "document_description",
];

function readHighlights(value: unknown): SearchHit["highlights"] {
  const highlights: SearchHit["highlights"] = {};
  for (const entry of listOf(value)) {
    if (!isRecord(entry)) continue;
    const field = HIGHLIGHT_FIELDS.find((name) => name === entry.field);
    const snippet = entry.snippet;
    if (field !== undefined && typeof snippet === "string" && snippet !== "") {
      highlights[field] ??= snippet;
    }
  }
  return highlights;
}

/** One hit, or null when it names no record. */
export function readSearchHit(value: unknown): SearchHit | null {
  const hit = asRecord(value);
  if (hit === null) return null;
  const id = textOf(hit.id) ?? textOf(hit._id);
  const entity = textOf(hit.document_entity) ?? textOf(hit.document_model);
  if (id === undefined || entity === undefined) return null;
  return {
    id,
    entity,
    number: textOf(hit.document_number),
    title: textOf(hit.document_title),
    subTitle: textOf(hit.document_sub_title),
    description: textOf(hit.document_description),
    passage: textOf(hit.document_blob_snippet),
    tags: listOf(hit.document_tags)
      .map(textOf)
      .filter((tag) => tag !== undefined),
    highlights: readHighlights(hit.highlights),
    raw: hit,
  };
}

/** The hits of a search answer; empty when the answer holds none. */
export function readSearchHits(answer: unknown): SearchHit[] {
  return listOf(asRecord(answer)?.hits)
    .map(readSearchHit)
    .filter((hit) => hit !== null);
}
