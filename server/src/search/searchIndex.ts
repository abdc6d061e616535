import type { Statement } from "better-sqlite3";
import type { Db } from "../db/database";
import { readMeta, writeMeta } from "../db/database";
import { isEntityName, type EntityName } from "../db/entities";
import type { StoredRecord } from "../db/records";
import { ENTRY_DEPENDENTS, isSearchable, searchEntry, type RefTitle } from "./entry";

/**
 * Bump when what an entry holds changes: a database indexed by an older
 * server is indexed again at start.
 */
export const SEARCH_INDEX_VERSION = 1;

/** Markers FTS5 puts around matched words; never left in indexed text. */
export const MARK_OPEN = "\u0001";
export const MARK_CLOSE = "\u0002";
const MARKERS = /[\u0001\u0002]/g;

/**
 * The full-text index of saved records: `search_docs` holds what scoping and
 * ordering need (entity, parent, tags, number, time), `search_text` (FTS5,
 * same rowid) the texts that are matched and ranked.
 *
 * Written by `write`, which the record store calls for every record it
 * stores, inside the caller's transaction: a save and its index entry are
 * committed or rolled back together.
 */
export class SearchIndex {
  private readonly statements: {
    find: Statement;
    deleteText: Statement;
    deleteDoc: Statement;
    insertDoc: Statement;
    insertText: Statement;
  };

  constructor(
    private readonly db: Db,
    private readonly refTitle: RefTitle,
  ) {
    this.statements = {
      find: db.prepare("SELECT seq FROM search_docs WHERE id = ?"),
      deleteText: db.prepare("DELETE FROM search_text WHERE rowid = ?"),
      deleteDoc: db.prepare("DELETE FROM search_docs WHERE seq = ?"),
      insertDoc: db.prepare(
        `INSERT INTO search_docs (id, entity, parent, number, tags, updated_at)
         VALUES (?, ?, ?, ?, ?, ?)`,
      ),
      insertText: db.prepare(
        `INSERT INTO search_text (rowid, title, number, sub_title, description, tags, notes)
         VALUES (?, ?, ?, ?, ?, ?, ?)`,
      ),
    };
  }

  /**
   * Brings `record`'s entry up to date: written when the record is saved and
   * active, removed otherwise. When its title changed (`previousTitle` is the
   * stored one, undefined for a new record), the entries that show that title
   * (an order's company, a staff member's zone) are written again too.
   */
  write(entity: EntityName, record: StoredRecord, previousTitle: string | undefined): void {
    this.writeOne(entity, record);
    if (previousTitle !== undefined && previousTitle !== record.document_title) {
      this.writeDependents(entity, record._id);
    }
  }

  /** Indexes every stored record again from scratch. */
  rebuild(): void {
    this.db.exec("DELETE FROM search_docs; DELETE FROM search_text;");
    const rows = this.db.prepare("SELECT entity, body FROM records").iterate() as Iterable<{
      entity: string;
      body: string;
    }>;
    // Collected first: writing while iterating the same table is not allowed.
    const all: { entity: EntityName; record: StoredRecord }[] = [];
    for (const row of rows) {
      if (isEntityName(row.entity)) all.push({ entity: row.entity, record: JSON.parse(row.body) });
    }
    for (const { entity, record } of all) this.writeOne(entity, record);
    writeMeta(this.db, "search_index_version", String(SEARCH_INDEX_VERSION));
  }

  /** Rebuilds the index when it was written by another version of the server. Returns true when it did. */
  rebuildIfStale(): boolean {
    if (readMeta(this.db, "search_index_version") === String(SEARCH_INDEX_VERSION)) return false;
    this.db.transaction(() => this.rebuild())();
    return true;
  }

  /** Marks the index as current (after a fresh seed wrote every entry). */
  markCurrent(): void {
    writeMeta(this.db, "search_index_version", String(SEARCH_INDEX_VERSION));
  }

  private writeOne(entity: EntityName, record: StoredRecord): void {
    const { find, deleteText, deleteDoc, insertDoc, insertText } = this.statements;
    const old = find.get(record._id) as { seq: number } | undefined;
    if (old !== undefined) {
      deleteText.run(old.seq);
      deleteDoc.run(old.seq);
    }
    if (!isSearchable(record)) return;
    const entry = searchEntry(entity, record, this.refTitle);
    const clean = (value: string) => value.replace(MARKERS, " ");
    const { lastInsertRowid } = insertDoc.run(
      record._id,
      entity,
      entry.parent,
      entry.number,
      JSON.stringify(entry.tags),
      String(record.updated_at ?? record.created_at ?? ""),
    );
    insertText.run(
      lastInsertRowid,
      clean(entry.title),
      clean(entry.number),
      clean(entry.subTitle),
      clean(entry.description),
      clean(entry.tags.join(", ")),
      clean(entry.notes),
    );
  }

  private writeDependents(entity: EntityName, id: string): void {
    for (const dependent of ENTRY_DEPENDENTS[entity] ?? []) {
      const rows = this.db
        .prepare("SELECT body FROM records WHERE entity = ? AND json_extract(body, ?) = ?")
        .all(dependent.entity, `$.${dependent.field}`, id) as { body: string }[];
      for (const row of rows) this.writeOne(dependent.entity, JSON.parse(row.body) as StoredRecord);
    }
  }
}
