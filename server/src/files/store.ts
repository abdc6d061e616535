import type { Db } from "../db/database";

export const FILE_STATUSES = ["Processing", "Extracting", "Processed", "Failed"] as const;
export type FileStatus = (typeof FILE_STATUSES)[number];

/** A file attached to a record. */
export interface StoredFile {
  id: string;
  entity: string;
  documentId: string;
  name: string;
  type: string;
  size: number;
  status: FileStatus;
  pages: number | null;
  width: number | null;
  height: number | null;
  createdAt: string;
  createdBy?: { id: string; name: string };
}

interface FileRow {
  id: string;
  entity: string;
  document_id: string;
  name: string;
  type: string;
  size: number;
  status: FileStatus;
  pages: number | null;
  width: number | null;
  height: number | null;
  created_at: string;
  created_by: string | null;
  created_name: string | null;
}

function fromRow(row: FileRow): StoredFile {
  return {
    id: row.id,
    entity: row.entity,
    documentId: row.document_id,
    name: row.name,
    type: row.type,
    size: row.size,
    status: row.status,
    pages: row.pages,
    width: row.width,
    height: row.height,
    createdAt: row.created_at,
    ...(row.created_by === null
      ? {}
      : { createdBy: { id: row.created_by, name: row.created_name ?? "" } }),
  };
}

/** What processing found out about a file. */
export interface FileFacts {
  status: FileStatus;
  pages?: number | null;
  width?: number | null;
  height?: number | null;
}

/** The files of records. */
export class FileStore {
  constructor(private readonly db: Db) {}

  insert(file: StoredFile): void {
    this.db
      .prepare(
        `INSERT INTO files (id, entity, document_id, name, type, size, status, pages, width,
                            height, created_at, created_by, created_name)
         VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
      )
      .run(
        file.id,
        file.entity,
        file.documentId,
        file.name,
        file.type,
        file.size,
        file.status,
        file.pages,
        file.width,
        file.height,
        file.createdAt,
        file.createdBy?.id ?? null,
        file.createdBy?.name ?? null,
      );
  }

  get(id: string): StoredFile | undefined {
    const row = this.db.prepare("SELECT * FROM files WHERE id = ?").get(id) as FileRow | undefined;
    return row === undefined ? undefined : fromRow(row);
  }

  /** A record's files, newest first. */
  ofDocument(documentId: string): StoredFile[] {
    const rows = this.db
      .prepare("SELECT * FROM files WHERE document_id = ? ORDER BY created_at DESC, seq DESC")
      .all(documentId) as FileRow[];
    return rows.map(fromRow);
  }

  /** Files whose processing has not finished. */
  unfinished(): StoredFile[] {
    const rows = this.db
      .prepare("SELECT * FROM files WHERE status IN ('Processing', 'Extracting') ORDER BY seq")
      .all() as FileRow[];
    return rows.map(fromRow);
  }

  update(id: string, facts: FileFacts): void {
    this.db
      .prepare(
        `UPDATE files SET status = ?, pages = coalesce(?, pages), width = coalesce(?, width),
                          height = coalesce(?, height) WHERE id = ?`,
      )
      .run(facts.status, facts.pages ?? null, facts.width ?? null, facts.height ?? null, id);
  }

  move(id: string, entity: string, documentId: string): void {
    this.db
      .prepare("UPDATE files SET entity = ?, document_id = ? WHERE id = ?")
      .run(entity, documentId, id);
  }
}
