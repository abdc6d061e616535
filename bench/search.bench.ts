// Record search over 100,000 records: the demo server's full-text search
// module against a LIKE scan of the same texts ranked title-first, in one run.
//   npx vitest run --config bench/vitest.config.ts search
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { afterAll, it } from "vitest";
import { openDatabase, type Db } from "../server/src/db/database";
import { RecordStore } from "../server/src/db/records";
import { search } from "../server/src/search/search";
import { SearchIndex } from "../server/src/search/searchIndex";
import { generateSeed } from "../server/src/seed/generate";
import { printTable, verdict } from "./report";

const RECORDS = 100_000;
/** Rounds over the query mix; the scan gets fewer, it is slow. */
const FTS_ROUNDS = Number(process.env.BENCH_RUNS ?? 30);
const LIKE_ROUNDS = Math.max(2, Math.round(FTS_ROUNDS / 6));

/** The fixed mix, by kind. Numbers and names exist in the generated set. */
const QUERIES: Record<string, string[]> = {
  names: ["Harpeth", "Fletcher", "Whitaker", "Nashville"],
  "two letters": ["ha", "ma", "st", "co"],
  "three letters": ["har", "mec", "fle", "wat"],
  "two words": ["harper fletcher", "gate code", "water heater", "cool springs"],
  numbers: ["SO-10042", "C-1017", "P-1005-3", "SO-45000"],
  "no match": ["zzqx", "xylophonic", "qqq", "brrzt"],
};

const dir = mkdtempSync(path.join(tmpdir(), "vantle-search-bench-"));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

function percentile(values: number[], p: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)]!;
}

function fill(db: Db): number {
  const records = new RecordStore(db);
  const index = new SearchIndex(db, (entity, id) =>
    typeof id === "string" ? String(records.get(entity, id)?.document_title ?? "") : "",
  );
  records.onWrite((entity, record, previous) => index.write(entity, record, previous));
  // Scale 17 gives a little over 100,000 records; the first 100,000 are kept
  // (the generator lists records after the ones they point at).
  const data = generateSeed({ demoEmail: "bench@vantle.test", scale: 17 }).records.slice(0, RECORDS);
  const started = performance.now();
  db.transaction(() => {
    for (const { entity, record } of data) records.insert(entity, record, String(record.created_at));
  })();
  return performance.now() - started;
}

/** The peer: the same texts in a plain table, each word a LIKE over every column. */
function likeTable(db: Db): void {
  db.exec(`
    CREATE TABLE like_docs AS
      SELECT d.id, d.entity, t.title, t.number, t.sub_title, t.description, t.tags, t.notes
        FROM search_docs AS d JOIN search_text AS t ON t.rowid = d.seq;
  `);
}

function likeSearch(db: Db, q: string): unknown[] {
  const words = q.trim().split(/\s+/).filter(Boolean);
  const params: Record<string, string> = { q: q.trim(), first: `${words[0]}%` };
  const where = words
    .map((word, i) => {
      params[`w${i}`] = `%${word}%`;
      const columns = ["title", "number", "sub_title", "description", "tags", "notes"];
      return `(${columns.map((c) => `${c} LIKE @w${i}`).join(" OR ")})`;
    })
    .join(" AND ");
  const sql = `SELECT id, entity, title, number, sub_title, description FROM like_docs
                WHERE ${where}
                ORDER BY number = @q COLLATE NOCASE DESC, title LIKE @first DESC,
                         title LIKE @w0 DESC, title
                LIMIT 20`;
  return db.prepare(sql).all(params);
}

function measure(run: (q: string) => unknown, rounds: number): Record<string, number[]> {
  const out: Record<string, number[]> = {};
  for (let round = 0; round < rounds; round++) {
    for (const [kind, queries] of Object.entries(QUERIES)) {
      for (const q of queries) {
        const started = performance.now();
        run(q);
        (out[kind] ??= []).push(performance.now() - started);
      }
    }
  }
  return out;
}

it("searches 100,000 records: full-text index against a LIKE scan", () => {
  const db = openDatabase(dir);
  const fillMs = fill(db);
  likeTable(db);
  const count = (db.prepare("SELECT COUNT(*) AS n FROM search_docs").get() as { n: number }).n;

  // One warm-up round each, so both read from the page cache.
  measure((q) => search(db, { q }), 1);
  measure((q) => likeSearch(db, q), 1);
  const fts = measure((q) => search(db, { q }), FTS_ROUNDS);
  const like = measure((q) => likeSearch(db, q), LIKE_ROUNDS);

  const rows: (string | number)[][] = [
    ["kind", "FTS p50 ms", "FTS p95 ms", "LIKE p50 ms", "LIKE p95 ms", "p95 LIKE/FTS", "FTS p95 < 30 ms"],
  ];
  for (const kind of Object.keys(QUERIES)) {
    const f95 = percentile(fts[kind]!, 95);
    const l95 = percentile(like[kind]!, 95);
    rows.push([
      kind,
      percentile(fts[kind]!, 50).toFixed(2),
      f95.toFixed(2),
      percentile(like[kind]!, 50).toFixed(2),
      l95.toFixed(2),
      verdict(l95 / f95, 5, false),
      f95 < 30 ? "met" : "NOT met",
    ]);
  }
  printTable(
    `search: ${count} indexed records (${RECORDS} stored, filled and indexed in ${(fillMs / 1000).toFixed(1)} s); ` +
      `${FTS_ROUNDS} rounds full-text, ${LIKE_ROUNDS} rounds LIKE, 4 queries per kind`,
    rows,
  );
  db.close();
});
