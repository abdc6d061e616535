import type { Db } from "./database";
import type { EntityName } from "./entities";
import type { StoredRecord } from "./records";

/** One kept state of a record. */
export interface Snapshot {
  id: string;
  entity: EntityName;
  documentId: string;
  record: StoredRecord;
  /** Difference map of this state against the next older snapshot. */
  diff: Record<string, string>;
  createdAt: string;
  /** Who saved over this state; undefined for states the system kept. */
  createdBy?: { id: string; name: string };
}

interface SnapshotRow {
  seq: number;
  id: string;
  entity: EntityName;
  document_id: string;
  body: string;
  diff: string;
  created_at: string;
  created_by: string | null;
  created_name: string | null;
}

function fromRow(row: SnapshotRow): Snapshot {
  return {
    id: row.id,
    entity: row.entity,
    documentId: row.document_id,
    record: JSON.parse(row.body) as StoredRecord,
    diff: JSON.parse(row.diff) as Record<string, string>,
    createdAt: row.created_at,
    ...(row.created_by === null
      ? {}
      : { createdBy: { id: row.created_by, name: row.created_name ?? "" } }),
  };
}

/** Saved states of records, oldest first by insertion order. */
export class SnapshotStore {
  constructor(private readonly db: Db) {}

  insert(snapshot: Snapshot): void {
    this.db
      .prepare(
        `INSERT INTO snapshots (id, entity, document_id, body, diff, created_at, created_by, created_name)
         VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
      )
      .run(
        snapshot.id,
        snapshot.entity,
        snapshot.documentId,
        JSON.stringify(snapshot.record),
        JSON.stringify(snapshot.diff),
        snapshot.createdAt,
        snapshot.createdBy?.id ?? null,
        snapshot.createdBy?.name ?? null,
      );
  }

  /** The snapshot `id` with the ids of its older and newer neighbours of the same record. */
  get(id: string): { snapshot: Snapshot; olderId?: string; newerId?: string } | undefined {
    const row = this.db.prepare("SELECT * FROM snapshots WHERE id = ?").get(id) as
      SnapshotRow | undefined;
    if (row === undefined) return undefined;
    const older = this.db
      .prepare(
        "SELECT id FROM snapshots WHERE document_id = ? AND seq < ? ORDER BY seq DESC LIMIT 1",
      )
      .get(row.document_id, row.seq) as { id: string } | undefined;
    const newer = this.db
      .prepare(
        "SELECT id FROM snapshots WHERE document_id = ? AND seq > ? ORDER BY seq ASC LIMIT 1",
      )
      .get(row.document_id, row.seq) as { id: string } | undefined;
    return { snapshot: fromRow(row), olderId: older?.id, newerId: newer?.id };
  }

  /** The newest snapshot of `documentId`, if any. */
  newest(documentId: string): Snapshot | undefined {
    const row = this.db
      .prepare("SELECT * FROM snapshots WHERE document_id = ? ORDER BY seq DESC LIMIT 1")
      .get(documentId) as SnapshotRow | undefined;
    return row === undefined ? undefined : fromRow(row);
  }

  /**
   * The newest kept state of `documentId` at `revision` (a state without a
   * revision counts as revision 0), if any.
   */
  atRevision(documentId: string, revision: number): Snapshot | undefined {
    const row = this.db
      .prepare(
        `SELECT * FROM snapshots
          WHERE document_id = ? AND coalesce(json_extract(body, '$.document_revision'), 0) = ?
          ORDER BY seq DESC LIMIT 1`,
      )
      .get(documentId, revision) as SnapshotRow | undefined;
    return row === undefined ? undefined : fromRow(row);
  }

  /**
   * The kept states of `documentId` from the newest one at `revision` on,
   * oldest first; when none is kept at `revision`, those of later revisions.
   */
  since(documentId: string, revision: number): Snapshot[] {
    const rows = this.db
      .prepare(
        `SELECT * FROM snapshots
          WHERE document_id = @documentId AND seq >= coalesce(
            (SELECT max(seq) FROM snapshots WHERE document_id = @documentId
                AND coalesce(json_extract(body, '$.document_revision'), 0) = @revision),
            (SELECT min(seq) FROM snapshots WHERE document_id = @documentId
                AND coalesce(json_extract(body, '$.document_revision'), 0) > @revision))
          ORDER BY seq ASC`,
      )
      .all({ documentId, revision }) as SnapshotRow[];
    return rows.map(fromRow);
  }

  /** One page of the snapshots of `documentId`, newest first, and the number of pages. */
  page(documentId: string, page: number, size: number): { snapshots: Snapshot[]; pages: number } {
    const total = (
      this.db
        .prepare("SELECT COUNT(*) AS n FROM snapshots WHERE document_id = ?")
        .get(documentId) as {
        n: number;
      }
    ).n;
    const rows = this.db
      .prepare("SELECT * FROM snapshots WHERE document_id = ? ORDER BY seq DESC LIMIT ? OFFSET ?")
      .all(documentId, size, page * size) as SnapshotRow[];
    return { snapshots: rows.map(fromRow), pages: Math.max(1, Math.ceil(total / size)) };
  }
}
