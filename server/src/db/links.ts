import type { Db } from "./database";

/** One shared link: a record sent to one user. */
export interface Link {
  id: string;
  entity: string;
  documentId: string;
  message: string;
  /** The recipient's account and staff record. */
  userId: string;
  staffId: string;
  seenAt: string | null;
  createdAt: string;
  createdBy?: { id: string; name: string };
}

interface LinkRow {
  id: string;
  entity: string;
  document_id: string;
  message: string;
  user_id: string;
  staff_id: string;
  seen_at: string | null;
  created_at: string;
  created_by: string | null;
  created_name: string | null;
}

function fromRow(row: LinkRow): Link {
  return {
    id: row.id,
    entity: row.entity,
    documentId: row.document_id,
    message: row.message,
    userId: row.user_id,
    staffId: row.staff_id,
    seenAt: row.seen_at,
    createdAt: row.created_at,
    ...(row.created_by === null
      ? {}
      : { createdBy: { id: row.created_by, name: row.created_name ?? "" } }),
  };
}

/** Shared links, newest last by seq. */
export class LinkStore {
  constructor(private readonly db: Db) {}

  insert(link: Link): void {
    this.db
      .prepare(
        `INSERT INTO links (id, entity, document_id, message, user_id, staff_id, seen_at,
                            created_at, created_by, created_name)
         VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
      )
      .run(
        link.id,
        link.entity,
        link.documentId,
        link.message,
        link.userId,
        link.staffId,
        link.seenAt,
        link.createdAt,
        link.createdBy?.id ?? null,
        link.createdBy?.name ?? null,
      );
  }

  get(id: string): Link | undefined {
    const row = this.db.prepare("SELECT * FROM links WHERE id = ?").get(id) as LinkRow | undefined;
    return row === undefined ? undefined : fromRow(row);
  }

  /** The shares of a record, newest first. */
  ofDocument(documentId: string): Link[] {
    const rows = this.db
      .prepare("SELECT * FROM links WHERE document_id = ? ORDER BY created_at DESC, seq DESC")
      .all(documentId) as LinkRow[];
    return rows.map(fromRow);
  }

  /** Up to `limit` links `userId` received, newest first. */
  receivedBy(userId: string, limit: number): Link[] {
    const rows = this.db
      .prepare("SELECT * FROM links WHERE user_id = ? ORDER BY created_at DESC, seq DESC LIMIT ?")
      .all(userId, limit) as LinkRow[];
    return rows.map(fromRow);
  }

  /** How many links `userId` received and has not opened. */
  unseenCount(userId: string): number {
    return (
      this.db
        .prepare("SELECT COUNT(*) AS n FROM links WHERE user_id = ? AND seen_at IS NULL")
        .get(userId) as { n: number }
    ).n;
  }

  /** Marks the link seen unless it already is. */
  markSeen(id: string, at: string): void {
    this.db.prepare("UPDATE links SET seen_at = ? WHERE id = ? AND seen_at IS NULL").run(at, id);
  }
}
