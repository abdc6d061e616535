import type { EntityName } from "../db/entities";
import type { RecordStore, StoredRecord } from "../db/records";

/** A section of a report as the client lays it out: see the report modules. */
export type Section = Record<string, unknown>;

/** What a report is computed from. */
export interface ReportInput {
  records: RecordStore;
  /** The record of a document report; undefined for a report of a lookup. */
  document: StoredRecord | undefined;
}

/** A report's content, computed afresh from the stored records on every fetch. */
export interface ReportContent {
  sections: Section[];
  /** The tick fields the report declares; only these may be saved. */
  tickFields: string[];
  /** Words of the export's file name after the report's title ("SO-10042"). */
  exportWords?: string;
}

/** One report: declared once, here and in its module. */
export interface ReportDefinition {
  name: string;
  title: string;
  /** The entity of the record a document report is about; null for a report of a lookup. */
  entity: EntityName | null;
  canSave: boolean;
  compose(input: ReportInput): ReportContent | Promise<ReportContent>;
}

/** A tick cell of a form table. */
export function tickCell(field: string, extra: Record<string, unknown> = {}) {
  return { text: "", editable: true, field, ...extra };
}

/** The fields of the editable cells in the form tables of `sections`. */
export function tickFieldsIn(sections: readonly Section[]): string[] {
  const out: string[] = [];
  for (const section of sections) {
    if (section.type !== "shop_table" || !Array.isArray(section.rows)) continue;
    for (const row of section.rows as { cells?: Record<string, unknown>[] }[]) {
      for (const cell of row.cells ?? []) {
        if (cell.editable === true && typeof cell.field === "string") out.push(cell.field);
      }
    }
  }
  return out;
}
