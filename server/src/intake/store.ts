import type { Db } from "../db/database";

/** Where an intake file stands: sent in parts, failed, stored, being processed, done. */
export type IntakeStatus = "Uploading" | "Failed" | "Uploaded" | "Processing" | "Ready";

/** Where intake files come from; the desktop application is the only source so far. */
export const INTAKE_SOURCE = "DesktopApp";

/** A file fed into the intake. */
export interface IntakeFile {
  id: string;
  name: string;
  type: string;
  size: number;
  status: IntakeStatus;
  source: string;
  createdAt: string;
  sha256: string | null;
  parts: number | null;
  error: string | null;
  uploadedBy: { id: string; name: string } | null;
}

/** An upload in parts that is still open. */
export interface OpenUpload {
  uploadId: string;
  intakeId: string;
  key: string;
  size: number;
  startedAt: string;
  /** When the upload last took a part (or started). */
  touchedAt: string;
}

/** A part an open upload holds. */
export interface HeldPart {
  partNumber: number;
  size: number;
  sha256: string;
}

interface IntakeRow {
  id: string;
  name: string;
  type: string;
  size: number;
  status: IntakeStatus;
  source: string;
  created_at: string;
  sha256: string | null;
  parts: number | null;
  error: string | null;
  uploaded_by: string | null;
  uploaded_name: string | null;
}

function fromRow(row: IntakeRow): IntakeFile {
  return {
    id: row.id,
    name: row.name,
    type: row.type,
    size: row.size,
    status: row.status,
    source: row.source,
    createdAt: row.created_at,
    sha256: row.sha256,
    parts: row.parts,
    error: row.error,
    uploadedBy:
      row.uploaded_by === null ? null : { id: row.uploaded_by, name: row.uploaded_name ?? "" },
  };
}

interface UploadRow {
  upload_id: string;
  intake_id: string;
  key: string;
  size: number;
  started_at: string;
  touched_at: string;
}

function uploadFromRow(row: UploadRow): OpenUpload {
  return {
    uploadId: row.upload_id,
    intakeId: row.intake_id,
    key: row.key,
    size: row.size,
    startedAt: row.started_at,
    touchedAt: row.touched_at,
  };
}

/** The intake's files, its open uploads and their parts. */
export class IntakeStore {
  constructor(private readonly db: Db) {}

  insert(file: IntakeFile): void {
    this.db
      .prepare(
        `INSERT INTO intake (id, name, type, size, status, source, created_at, sha256, parts,
                             error, uploaded_by, uploaded_name)
         VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
      )
      .run(
        file.id,
        file.name,
        file.type,
        file.size,
        file.status,
        file.source,
        file.createdAt,
        file.sha256,
        file.parts,
        file.error,
        file.uploadedBy?.id ?? null,
        file.uploadedBy?.name ?? null,
      );
  }

  get(id: string): IntakeFile | undefined {
    const row = this.db.prepare("SELECT * FROM intake WHERE id = ?").get(id) as
      IntakeRow | undefined;
    return row === undefined ? undefined : fromRow(row);
  }

  /** Every file, newest first. */
  list(): IntakeFile[] {
    const rows = this.db
      .prepare("SELECT * FROM intake ORDER BY created_at DESC, seq DESC")
      .all() as IntakeRow[];
    return rows.map(fromRow);
  }

  /** Files whose processing a stop cut short. */
  withStatus(status: IntakeStatus): IntakeFile[] {
    const rows = this.db
      .prepare("SELECT * FROM intake WHERE status = ? ORDER BY seq")
      .all(status) as IntakeRow[];
    return rows.map(fromRow);
  }

  setStatus(id: string, status: IntakeStatus): void {
    this.db.prepare("UPDATE intake SET status = ? WHERE id = ?").run(status, id);
  }

  /** Records a file whose bytes are all stored. */
  setStored(id: string, sha256: string, parts: number): void {
    this.db
      .prepare("UPDATE intake SET status = 'Uploaded', sha256 = ?, parts = ? WHERE id = ?")
      .run(sha256, parts, id);
  }

  setFailed(id: string, error: string): void {
    this.db.prepare("UPDATE intake SET status = 'Failed', error = ? WHERE id = ?").run(error, id);
  }

  insertUpload(upload: OpenUpload): void {
    this.db
      .prepare(
        `INSERT INTO intake_uploads (upload_id, intake_id, key, size, started_at, touched_at)
         VALUES (?, ?, ?, ?, ?, ?)`,
      )
      .run(
        upload.uploadId,
        upload.intakeId,
        upload.key,
        upload.size,
        upload.startedAt,
        upload.touchedAt,
      );
  }

  upload(uploadId: string): OpenUpload | undefined {
    const row = this.db
      .prepare("SELECT * FROM intake_uploads WHERE upload_id = ?")
      .get(uploadId) as UploadRow | undefined;
    return row === undefined ? undefined : uploadFromRow(row);
  }

  /** Every open upload. */
  uploads(): OpenUpload[] {
    const rows = this.db
      .prepare("SELECT * FROM intake_uploads ORDER BY started_at")
      .all() as UploadRow[];
    return rows.map(uploadFromRow);
  }

  /** Open uploads that took nothing since `before` (an ISO time). */
  untouchedSince(before: string): OpenUpload[] {
    const rows = this.db
      .prepare("SELECT * FROM intake_uploads WHERE touched_at < ? ORDER BY touched_at")
      .all(before) as UploadRow[];
    return rows.map(uploadFromRow);
  }

  /** Closes an upload; its parts' rows go with it. */
  removeUpload(uploadId: string): void {
    this.db.prepare("DELETE FROM intake_uploads WHERE upload_id = ?").run(uploadId);
  }

  /** Stores a part, replacing an earlier copy of the same number. */
  putPart(uploadId: string, part: HeldPart, at: string): void {
    this.db.transaction(() => {
      this.db
        .prepare(
          `INSERT INTO intake_parts (upload_id, part_number, size, sha256) VALUES (?, ?, ?, ?)
           ON CONFLICT (upload_id, part_number)
           DO UPDATE SET size = excluded.size, sha256 = excluded.sha256`,
        )
        .run(uploadId, part.partNumber, part.size, part.sha256);
      this.db
        .prepare("UPDATE intake_uploads SET touched_at = ? WHERE upload_id = ?")
        .run(at, uploadId);
    })();
  }

  /** Part `partNumber` of an upload, when held. */
  part(uploadId: string, partNumber: number): HeldPart | undefined {
    return this.db
      .prepare(
        `SELECT part_number AS partNumber, size, sha256 FROM intake_parts
          WHERE upload_id = ? AND part_number = ?`,
      )
      .get(uploadId, partNumber) as HeldPart | undefined;
  }

  /** Counts part `partNumber` of an upload as not held. */
  dropPart(uploadId: string, partNumber: number): void {
    this.db
      .prepare("DELETE FROM intake_parts WHERE upload_id = ? AND part_number = ?")
      .run(uploadId, partNumber);
  }

  /** The parts an upload holds, by number. */
  parts(uploadId: string): HeldPart[] {
    return this.db
      .prepare(
        `SELECT part_number AS partNumber, size, sha256 FROM intake_parts
          WHERE upload_id = ? ORDER BY part_number`,
      )
      .all(uploadId) as HeldPart[];
  }
}
