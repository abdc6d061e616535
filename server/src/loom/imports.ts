import type { CsvShape } from "../intake/csv";
import { newId } from "../records/save";
import type { LoomItem, LoomStore } from "./store";

/** The top-level group that holds the tables made from intake files. */
export const INTAKE_IMPORTS_ID = "loom-intake-imports";
export const INTAKE_IMPORTS_TITLE = "Intake imports";

/** The decision every column of a fresh import starts with. */
export const IMPORT_DECISION = "needs review";

/** The "Intake imports" group as first stored. */
export function intakeImportsGroup(): LoomItem {
  return {
    _id: INTAKE_IMPORTS_ID,
    loom_title: INTAKE_IMPORTS_TITLE,
    loom_code: "IMP",
    loom_kind: "Group",
    loom_description: "Tables made from the data files fed into the intake.",
    loom_status: "NeedsReview",
    loom_readiness_score: 0,
    loom_meta: { source_count: 0, table_count: 0, field_count: 0, completed_table_count: 0 },
  };
}

function record(value: unknown): Record<string, unknown> {
  return value !== null && typeof value === "object" && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : {};
}

function count(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

/**
 * Adds the table a comma-separated intake file becomes under "Intake
 * imports" (made again when missing): one field per header column, every one
 * still to review. Answers the new table's id.
 */
export function addCsvTable(loom: LoomStore, fileName: string, shape: CsvShape): string {
  let group = loom.get(INTAKE_IMPORTS_ID);
  if (group === undefined) {
    group = intakeImportsGroup();
    loom.insert(group, null);
  }
  const title = fileName.replace(/\.csv$/i, "") || fileName;
  const n = shape.columns.length;
  const tableId = newId();
  loom.insert(
    {
      _id: tableId,
      loom_title: title,
      loom_code: "CSV",
      loom_kind: "Table",
      loom_data_type: "text/csv",
      loom_status: "NeedsReview",
      loom_description: `Imported from ${fileName}.`,
      loom_readiness_score: 0,
      loom_recommendation: "Review every column before mapping",
      loom_record_quality: {
        loom_total_records: shape.rows,
        loom_migration_ready_percent: 0,
        loom_records_with_issues: 0,
      },
      loom_field_decisions: {
        loom_total_fields: n,
        loom_keep: 0,
        loom_rename: 0,
        loom_merge: 0,
        loom_split: 0,
        loom_drop: 0,
        loom_needs_review: n,
      },
    },
    INTAKE_IMPORTS_ID,
  );
  shape.columns.forEach((column, index) =>
    loom.insert(
      {
        _id: newId(),
        loom_title: column,
        loom_field_label: column,
        loom_kind: "Field",
        loom_field_data_type: "text",
        loom_description: `Column ${index + 1} of ${fileName}.`,
        loom_migration_decision: IMPORT_DECISION,
      },
      tableId,
    ),
  );

  const meta = record(group.loom_meta);
  const decisions = record(group.loom_field_decisions);
  const quality = record(group.loom_record_quality);
  loom.replace({
    ...group,
    loom_meta: {
      ...meta,
      table_count: count(meta.table_count) + 1,
      field_count: count(meta.field_count) + n,
    },
    loom_field_decisions: {
      ...decisions,
      loom_total_fields: count(decisions.loom_total_fields) + n,
      loom_needs_review: count(decisions.loom_needs_review) + n,
    },
    loom_record_quality: {
      ...quality,
      loom_total_records: count(quality.loom_total_records) + shape.rows,
    },
  });
  return tableId;
}
