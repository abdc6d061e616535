import type { Db } from "./database";

/** One flag on a record, as one user sees it (with their mute). */
export interface Flag {
  id: string;
  entity: string;
  documentId: string;
  message: string;
  createdAt: string;
  /** When the viewing user muted it, or null. */
  mutedAt: string | null;
}

interface FlagRow {
  id: string;
  entity: string;
  document_id: string;
  message: string;
  created_at: string;
  muted_at: string | null;
}

function fromRow(row: FlagRow): Flag {
  return {
    id: row.id,
    entity: row.entity,
    documentId: row.document_id,
    message: row.message,
    createdAt: row.created_at,
    mutedAt: row.muted_at,
  };
}

const SELECT_FOR_USER = `
  SELECT f.id, f.entity, f.document_id, f.message, f.created_at, m.muted_at
    FROM flags f LEFT JOIN flag_mutes m ON m.flag_id = f.id AND m.user_id = ?`;

/** Flags on records, and who muted which. */
export class FlagStore {
  constructor(private readonly db: Db) {}

  insert(flag: Omit<Flag, "mutedAt">): void {
    this.db
      .prepare(
        "INSERT INTO flags (id, entity, document_id, message, created_at) VALUES (?, ?, ?, ?, ?)",
      )
      .run(flag.id, flag.entity, flag.documentId, flag.message, flag.createdAt);
  }

  /** The flag as `userId` sees it. */
  get(id: string, userId: string): Flag | undefined {
    const row = this.db.prepare(`${SELECT_FOR_USER} WHERE f.id = ?`).get(userId, id) as
      FlagRow | undefined;
    return row === undefined ? undefined : fromRow(row);
  }

  /** The flags of a record as `userId` sees them, oldest first. */
  ofDocument(documentId: string, userId: string): Flag[] {
    const rows = this.db
      .prepare(`${SELECT_FOR_USER} WHERE f.document_id = ? ORDER BY f.seq`)
      .all(userId, documentId) as FlagRow[];
    return rows.map(fromRow);
  }

  /** Flags on records that are saved and not removed, as `userId` sees them, newest first. */
  onLiveRecords(userId: string): Flag[] {
    const rows = this.db
      .prepare(
        `${SELECT_FOR_USER}
           JOIN records r ON r.id = f.document_id
          WHERE coalesce(json_extract(r.body, '$.inactive'), 0) = 0
            AND coalesce(json_extract(r.body, '$.temp'), 0) = 0
          ORDER BY f.created_at DESC, f.seq DESC`,
      )
      .all(userId) as FlagRow[];
    return rows.map(fromRow);
  }

  count(documentId: string): number {
    return (
      this.db.prepare("SELECT COUNT(*) AS n FROM flags WHERE document_id = ?").get(documentId) as {
        n: number;
      }
    ).n;
  }

  /** Removes a record's flags (and their mutes). */
  removeAll(documentId: string): void {
    this.db.prepare("DELETE FROM flags WHERE document_id = ?").run(documentId);
  }

  /** Mutes the flag for `userId`, or unmutes it when muted; answers the new mute time or null. */
  toggleMute(flagId: string, userId: string, at: string): string | null {
    const removed = this.db
      .prepare("DELETE FROM flag_mutes WHERE flag_id = ? AND user_id = ?")
      .run(flagId, userId);
    if (removed.changes > 0) return null;
    this.db
      .prepare("INSERT INTO flag_mutes (flag_id, user_id, muted_at) VALUES (?, ?, ?)")
      .run(flagId, userId, at);
    return at;
  }
}
