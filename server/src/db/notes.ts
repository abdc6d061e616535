import type { Db } from "./database";

/** One note on a record. */
export interface Note {
  id: string;
  documentId: string;
  text: string;
  createdAt: string;
  /** Who wrote it; undefined for notes without a known author. */
  createdBy?: { id: string; name: string };
}

interface NoteRow {
  id: string;
  document_id: string;
  body: string;
  created_at: string;
  created_by: string | null;
  created_name: string | null;
}

function fromRow(row: NoteRow): Note {
  return {
    id: row.id,
    documentId: row.document_id,
    text: row.body,
    createdAt: row.created_at,
    ...(row.created_by === null
      ? {}
      : { createdBy: { id: row.created_by, name: row.created_name ?? "" } }),
  };
}

/** Notes on records, in the order they were written. */
export class NoteStore {
  constructor(private readonly db: Db) {}

  insert(note: Note): void {
    this.db
      .prepare(
        `INSERT INTO notes (id, document_id, body, created_at, created_by, created_name)
         VALUES (?, ?, ?, ?, ?, ?)`,
      )
      .run(
        note.id,
        note.documentId,
        note.text,
        note.createdAt,
        note.createdBy?.id ?? null,
        note.createdBy?.name ?? null,
      );
  }

  count(documentId: string): number {
    return (
      this.db.prepare("SELECT COUNT(*) AS n FROM notes WHERE document_id = ?").get(documentId) as {
        n: number;
      }
    ).n;
  }

  /** Up to `size` notes of `documentId`, newest first, skipping the `offset` newest. */
  newestFirst(documentId: string, offset: number, size: number): Note[] {
    const rows = this.db
      .prepare(
        "SELECT * FROM notes WHERE document_id = ? ORDER BY created_at DESC, seq DESC LIMIT ? OFFSET ?",
      )
      .all(documentId, size, offset) as NoteRow[];
    return rows.map(fromRow);
  }
}
