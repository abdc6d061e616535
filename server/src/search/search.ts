import type { Db } from "../db/database";
import type { EntityName } from "../db/entities";
import { MARK_CLOSE, MARK_OPEN } from "./searchIndex";

/** Most hits one search answers. */
export const SEARCH_LIMIT = 20;

export interface SearchQuery {
  /** The typed text; empty or `*` lists the newest records. */
  q: string;
  entity?: EntityName | undefined;
  /** Children of this record by the entity's parent field; needs `entity`. */
  parentId?: string | undefined;
  /** Every one of these tags must be on the record. */
  tags?: readonly string[] | undefined;
}

export interface SearchHighlight {
  field: string;
  snippet: string;
}

export interface SearchHit {
  _id: string;
  id: string;
  document_entity: string;
  document_model: string;
  document_number: string;
  document_title: string;
  document_sub_title: string;
  document_description: string;
  document_tags: string[];
  highlights: SearchHighlight[];
  document_blob_snippet?: string;
}

/**
 * Column weights of the ranking, in the order of the `search_text` columns:
 * title and number above sub title and description, those above tags and
 * notes.
 */
const WEIGHTS = "10.0, 10.0, 4.0, 4.0, 2.0, 1.0";

/** The hit fields of the highlighted columns, in column order. */
const HIGHLIGHTED = [
  "document_title",
  "document_number",
  "document_sub_title",
  "document_description",
  "document_tags",
] as const;

/** Words of about this many tokens make the notes passage. */
const SNIPPET_TOKENS = 20;

/**
 * The FTS5 expression of `q`: each word a quoted prefix, all required, so
 * operators, quotes and column filters a user types are matched as text.
 * Words without a letter or digit match nothing in the index and are dropped;
 * null when no word is left.
 */
export function matchExpression(q: string): string | null {
  const words = q
    .split(/\s+/)
    .filter((word) => /[\p{L}\p{N}]/u.test(word))
    .map((word) => `"${word.replace(/"/g, '""')}"*`);
  return words.length === 0 ? null : words.join(" ");
}

/** True when `q` asks for the newest records rather than for matches. */
export function listsNewest(q: string): boolean {
  const trimmed = q.trim();
  return trimmed === "" || trimmed === "*";
}

/** Record text as HTML text: the five characters that could open markup escaped. */
export function escapeHtml(text: string): string {
  return text
    .replace(/&/g, "&amp;")
    .replace(/</g, "&lt;")
    .replace(/>/g, "&gt;")
    .replace(/"/g, "&quot;")
    .replace(/'/g, "&#39;");
}

/** Escaped text with the index's match markers turned into `<mark>` elements. */
function marked(text: string): string {
  return escapeHtml(text).split(MARK_OPEN).join("<mark>").split(MARK_CLOSE).join("</mark>");
}

interface Scope {
  sql: string;
  params: unknown[];
}

function scopeOf(query: SearchQuery): Scope {
  const clauses: string[] = [];
  const params: unknown[] = [];
  if (query.entity !== undefined) {
    clauses.push("d.entity = ?");
    params.push(query.entity);
  }
  if (query.parentId !== undefined) {
    clauses.push("d.parent = ?");
    params.push(query.parentId);
  }
  if (query.tags !== undefined && query.tags.length > 0) {
    clauses.push(
      `NOT EXISTS (SELECT 1 FROM json_each(?) AS wanted
                    WHERE wanted.value NOT IN (SELECT value FROM json_each(d.tags)))`,
    );
    params.push(JSON.stringify(query.tags));
  }
  return { sql: clauses.map((c) => ` AND ${c}`).join(""), params };
}

interface TextRow {
  seq: number;
  id: string;
  entity: string;
  tags: string;
  title: string;
  number: string;
  sub_title: string;
  description: string;
}

/**
 * Searches the index. REQUIRES: a query checked by `checkSearchQuery` (the
 * entity known, `parentId` only with an entity that has a parent field).
 * At most SEARCH_LIMIT hits: an exact document number first, then the
 * records matched in their title or number, then the others, each group by
 * bm25 with the column weights above; the newest records for an empty query or `*`.
 */
export function search(db: Db, query: SearchQuery): SearchHit[] {
  const scope = scopeOf(query);
  if (listsNewest(query.q)) {
    const seqs = db
      .prepare(
        `SELECT d.seq FROM search_docs AS d WHERE 1 = 1${scope.sql}
          ORDER BY d.updated_at DESC, d.seq DESC LIMIT ?`,
      )
      .all(...scope.params, SEARCH_LIMIT) as { seq: number }[];
    if (seqs.length === 0) return [];
    const marks = seqs.map(() => "?").join(", ");
    const rows = db
      .prepare(
        `SELECT d.seq, d.id, d.entity, d.tags, t.title, t.number, t.sub_title, t.description
           FROM search_docs AS d JOIN search_text AS t ON t.rowid = d.seq
          WHERE d.seq IN (${marks})`,
      )
      .all(...seqs.map((s) => s.seq)) as TextRow[];
    const bySeq = new Map(rows.map((row) => [row.seq, row]));
    return seqs.map((s) => toHit(bySeq.get(s.seq)!, [], undefined));
  }

  const expression = matchExpression(query.q);
  if (expression === null) return [];
  // An exact document number comes first; it always matches its own number
  // column too, so it is found here by the number index and left out below.
  const exact = db
    .prepare(
      `SELECT d.seq FROM search_docs AS d WHERE d.number = ? COLLATE NOCASE${scope.sql} LIMIT ?`,
    )
    .all(query.q.trim(), ...scope.params, SEARCH_LIMIT) as { seq: number }[];
  // Without a scope the FTS table is ranked alone, which spares a join per match.
  const rank = (match: string, limit: number): { seq: number }[] =>
    (scope.sql === ""
      ? db
          .prepare(
            `SELECT rowid AS seq FROM search_text WHERE search_text MATCH ?
              ORDER BY bm25(search_text, ${WEIGHTS}), rowid LIMIT ?`,
          )
          .all(match, limit)
      : db
          .prepare(
            `SELECT d.seq FROM search_text AS t JOIN search_docs AS d ON d.seq = t.rowid
              WHERE search_text MATCH ?${scope.sql}
              ORDER BY bm25(search_text, ${WEIGHTS}), d.seq LIMIT ?`,
          )
          .all(match, ...scope.params, limit)) as { seq: number }[];
  // Records matched in their title or number come before the others (the
  // heaviest columns); when they fill the answer, the records matched only
  // elsewhere are never ranked. A short prefix matches most records, and
  // bm25 over all of them is what a search would spend its time on.
  const limit = SEARCH_LIMIT + exact.length;
  const named = rank(`{title number} : (${expression})`, limit);
  const byRank =
    named.length >= limit
      ? named
      : [
          ...named,
          ...rank(expression, limit + named.length).filter(
            (r) => !named.some((n) => n.seq === r.seq),
          ),
        ];
  const first = new Set(exact.map((e) => e.seq));
  const ranked = [...exact, ...byRank.filter((r) => !first.has(r.seq))].slice(0, SEARCH_LIMIT);
  if (ranked.length === 0) return [];

  // Highlights only for the hits that are answered. The texts are read by
  // rowid alone and the documents by seq alone: a join of the two under a
  // MATCH stops holding t.rowid = d.seq when the list has one entry (the
  // planner answers the join from the MATCH scan), and a hit then carried
  // another record's texts.
  const marks = ranked.map(() => "?").join(", ");
  const texts = db
    .prepare(
      `SELECT t.rowid AS seq, t.title, t.number, t.sub_title, t.description,
              highlight(search_text, 0, ?, ?) AS h0, highlight(search_text, 1, ?, ?) AS h1,
              highlight(search_text, 2, ?, ?) AS h2, highlight(search_text, 3, ?, ?) AS h3,
              highlight(search_text, 4, ?, ?) AS h4,
              instr(highlight(search_text, 5, ?, ?), ?) > 0 AS notes_matched,
              snippet(search_text, 5, ?, ?, '…', ${SNIPPET_TOKENS}) AS passage
         FROM search_text AS t
        WHERE search_text MATCH ? AND t.rowid IN (${marks})`,
    )
    .all(
      ...[0, 1, 2, 3, 4].flatMap(() => [MARK_OPEN, MARK_CLOSE]),
      ...[MARK_OPEN, MARK_CLOSE, MARK_OPEN],
      ...[MARK_OPEN, MARK_CLOSE],
      expression,
      ...ranked.map((r) => r.seq),
    ) as (Omit<TextRow, "id" | "entity" | "tags"> & {
    h0: string;
    h1: string;
    h2: string;
    h3: string;
    h4: string;
    notes_matched: number;
    passage: string;
  })[];
  const docs = db
    .prepare(`SELECT d.seq, d.id, d.entity, d.tags FROM search_docs AS d WHERE d.seq IN (${marks})`)
    .all(...ranked.map((r) => r.seq)) as Pick<TextRow, "seq" | "id" | "entity" | "tags">[];
  const docBySeq = new Map(docs.map((doc) => [doc.seq, doc]));
  const rows = texts.flatMap((text) => {
    const doc = docBySeq.get(text.seq);
    return doc === undefined ? [] : [{ ...text, ...doc }];
  });
  const bySeq = new Map(rows.map((row) => [row.seq, row]));
  return ranked.map(({ seq }) => {
    const row = bySeq.get(seq)!;
    const highlights: SearchHighlight[] = [];
    [row.h0, row.h1, row.h2, row.h3, row.h4].forEach((text, column) => {
      if (text.includes(MARK_OPEN))
        highlights.push({ field: HIGHLIGHTED[column]!, snippet: marked(text) });
    });
    return toHit(row, highlights, row.notes_matched === 1 ? marked(row.passage) : undefined);
  });
}

function toHit(
  row: TextRow,
  highlights: SearchHighlight[],
  passage: string | undefined,
): SearchHit {
  return {
    _id: row.id,
    id: row.id,
    document_entity: row.entity,
    document_model: row.entity,
    document_number: row.number,
    document_title: row.title,
    document_sub_title: row.sub_title,
    document_description: row.description,
    document_tags: JSON.parse(row.tags) as string[],
    highlights,
    ...(passage === undefined ? {} : { document_blob_snippet: passage }),
  };
}
