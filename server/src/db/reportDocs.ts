import type { Db } from "./database";

/** The stored ticks of one report on one record. */
export interface ReportDoc {
  id: string;
  reportName: string;
  /** The record the report is about; "" for a report of a lookup. */
  documentId: string;
  ticks: Record<string, boolean>;
  updatedAt: string;
  /** Who changed the ticks last; undefined while nobody has. */
  updatedBy?: { id: string; name: string };
}

interface ReportDocRow {
  id: string;
  report_name: string;
  document_id: string;
  ticks: string;
  updated_at: string;
  updated_by: string | null;
  updated_name: string | null;
}

function fromRow(row: ReportDocRow): ReportDoc {
  return {
    id: row.id,
    reportName: row.report_name,
    documentId: row.document_id,
    ticks: JSON.parse(row.ticks) as Record<string, boolean>,
    updatedAt: row.updated_at,
    ...(row.updated_by === null
      ? {}
      : { updatedBy: { id: row.updated_by, name: row.updated_name ?? "" } }),
  };
}

/** One copy of a report's ticks per report and record, shared by every user. */
export class ReportDocStore {
  constructor(private readonly db: Db) {}

  get(id: string): ReportDoc | undefined {
    const row = this.db.prepare("SELECT * FROM report_docs WHERE id = ?").get(id) as
      ReportDocRow | undefined;
    return row === undefined ? undefined : fromRow(row);
  }

  /** The copy of `reportName` on `documentId`, made empty with `newId` on first use. */
  open(reportName: string, documentId: string, newId: string, now: string): ReportDoc {
    this.db
      .prepare(
        `INSERT INTO report_docs (id, report_name, document_id, ticks, updated_at)
         VALUES (?, ?, ?, '{}', ?) ON CONFLICT (report_name, document_id) DO NOTHING`,
      )
      .run(newId, reportName, documentId, now);
    const row = this.db
      .prepare("SELECT * FROM report_docs WHERE report_name = ? AND document_id = ?")
      .get(reportName, documentId) as ReportDocRow;
    return fromRow(row);
  }

  /** Replaces the ticks of copy `id`. REQUIRES: the copy exists. */
  write(id: string, ticks: Record<string, boolean>, by: { id: string; name: string }, now: string) {
    this.db
      .prepare(
        "UPDATE report_docs SET ticks = ?, updated_at = ?, updated_by = ?, updated_name = ? WHERE id = ?",
      )
      .run(JSON.stringify(ticks), now, by.id, by.name, id);
  }
}
