// Search hits of the field search boxes: the request body of
// `api/searchMaster`, the answer read into typed hits, and what an option of
// the list shows at each depth. No React, no DOM.

import { splitHighlight, type HighlightPiece } from "./highlight.ts";

/** A record as a search box holds it: at least `_id` and `document_title` when chosen. */
export type SearchRecord = Record<string, unknown>;

export interface Highlight {
  field: string;
  snippet: string;
}

/**
 * One hit. The whole answer row is kept (a chosen hit is stored as it came);
 * the named fields are the same values held to their types.
 */
export interface SearchHit {
  readonly raw: SearchRecord;
  readonly _id: string;
  readonly entity: string;
  readonly model: string;
  readonly number: string;
  readonly title: string;
  readonly subTitle: string;
  readonly description: string;
  readonly tags: readonly string[];
  readonly highlights: readonly Highlight[];
}

/** What a search is limited to. */
export interface SearchScope {
  entity?: string | null | undefined;
  parentId?: string | null | undefined;
  tags?: readonly string[] | null | undefined;
}

export type ResultsDepth = 1 | 2 | 3;

/** The body of `api/searchMaster`: the trimmed text, `*` for an empty box, and the scope given. */
export function searchBody(text: string, scope: SearchScope): Record<string, unknown> {
  const q = text.trim();
  const body: Record<string, unknown> = { q: q === "" ? "*" : q };
  if (scope.entity) body.entity = scope.entity;
  if (scope.parentId) body.parentId = scope.parentId;
  if (scope.tags && scope.tags.length > 0) body.tags = [...scope.tags];
  return body;
}

function textOf(value: unknown): string {
  if (typeof value === "string") return value;
  if (typeof value === "number" && Number.isFinite(value)) return String(value);
  return "";
}

function isObject(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

/** The id of a record as text, or "" when it has none. */
export function recordId(record: unknown): string {
  return isObject(record) ? textOf(record._id) : "";
}

/** The list with the record added, unless one with the same `_id` is already in it. */
export function withRecord(list: readonly SearchRecord[], record: SearchRecord): SearchRecord[] {
  const id = recordId(record);
  return list.some((entry) => recordId(entry) === id) ? [...list] : [...list, record];
}

function readHit(row: unknown): SearchHit | null {
  if (!isObject(row)) return null;
  const id = textOf(row._id) || textOf(row.id);
  if (id === "") return null;
  const highlights = Array.isArray(row.highlights)
    ? row.highlights.flatMap((entry): Highlight[] =>
        isObject(entry) && typeof entry.field === "string" && typeof entry.snippet === "string"
          ? [{ field: entry.field, snippet: entry.snippet }]
          : [],
      )
    : [];
  const tags = Array.isArray(row.document_tags)
    ? row.document_tags.filter((tag): tag is string => typeof tag === "string")
    : [];
  return {
    raw: row._id === id ? row : { ...row, _id: id },
    _id: id,
    entity: textOf(row.document_entity),
    model: textOf(row.document_model),
    number: textOf(row.document_number),
    title: textOf(row.document_title),
    subTitle: textOf(row.document_sub_title),
    description: textOf(row.document_description),
    tags,
    highlights,
  };
}

/** The hits of an answer of `api/searchMaster`; rows without an id are left out. */
export function readSearchHits(answer: unknown): SearchHit[] {
  if (!isObject(answer) || !Array.isArray(answer.hits)) return [];
  return answer.hits.flatMap((row) => {
    const hit = readHit(row);
    return hit ? [hit] : [];
  });
}

/** A depth of 1, 2 or 3; anything else counts as 1. */
export function resultsDepth(value: unknown): ResultsDepth {
  return value === 2 || value === 3 ? value : 1;
}

/** The classes of an option at a depth. */
export function optionClass(depth: ResultsDepth): string {
  if (depth === 3) return "ac__option ac__option--rich ac__option--full";
  if (depth === 2) return "ac__option ac__option--rich";
  return "ac__option";
}

/** The text a box shows for its value: the display-key field, else the title, else "". */
export function displayText(value: unknown, displayKey = "document_title"): string {
  if (!isObject(value)) return "";
  return textOf(value[displayKey]) || textOf(value.document_title);
}

/** The text a box shows after a hit is picked: its title, else its display-key field. */
export function pickedText(hit: SearchHit, displayKey = "document_title"): string {
  return hit.title || textOf(hit.raw[displayKey]);
}

/** The pieces a field of a hit shows: its highlight when it has one, else its own text. */
export function hitPieces(hit: SearchHit, field: string, own: string): HighlightPiece[] {
  const highlight = hit.highlights.find((entry) => entry.field === field);
  if (highlight) return splitHighlight(highlight.snippet, ["mark", "em"]);
  return own === "" ? [] : [{ text: own, marked: false }];
}

/** One line of an option: the class it takes and the pieces it shows. */
export interface HitLine {
  className: string;
  pieces: HighlightPiece[];
}

export interface HitLayout {
  /** Depth 3 only: the entity name and the number, on the left. */
  side: HitLine[];
  main: HitLine[];
  /** Depth 3 only. */
  tags: readonly string[];
}

function line(className: string, pieces: HighlightPiece[]): HitLine[] {
  return pieces.length === 0 ? [] : [{ className, pieces }];
}

/**
 * What an option shows. Depth 1: the title followed by the number; depth 2:
 * the title, the sub title and the description; depth 3: the entity name and
 * the number beside the title, sub title, description and tags.
 * `entityName` gives an entity's display name.
 */
export function hitLayout(
  hit: SearchHit,
  depth: ResultsDepth,
  entityName: (entity: string) => string = (entity) => entity,
): HitLayout {
  const title = line("ac__title", hitPieces(hit, "document_title", hit.title));
  const number = hitPieces(hit, "document_number", hit.number);
  if (depth === 1) {
    return { side: [], main: [...title, ...line("ac__sub", number)], tags: [] };
  }
  const rest = [
    ...line("ac__subtitle", hitPieces(hit, "document_sub_title", hit.subTitle)),
    ...line("ac__desc", hitPieces(hit, "document_description", hit.description)),
  ];
  if (depth === 2) return { side: [], main: [...title, ...rest], tags: [] };
  const name = hit.entity === "" ? "" : entityName(hit.entity) || hit.entity;
  return {
    side: [...line("ac__entity", name === "" ? [] : [{ text: name, marked: false }])].concat(
      line("ac__sub", number),
    ),
    main: [...title, ...rest],
    tags: hit.tags,
  };
}
