// The edits of one list section as plain functions over the list as last
// written: the view keeps one editor for its life and hands it the latest
// record after each render, so its functions stay the same and cards whose
// row did not change are not drawn again. Edits made between two renders
// build on each other.

import { REFUSED_PATH } from "../../client/decode/fieldPath.ts";
import type { LotDragStart } from "../../collab/index.ts";
import type { DiagnosticLog } from "../config/configStore.ts";
import {
  appendRow,
  prependTempRow,
  removeRow,
  setRowField,
  toggleRowInactive,
  type Row,
  type RowKey,
} from "./rows.ts";
import { pieceText, resolveRecordTemplate, resolveValueTemplate } from "./templates.ts";

export interface ListEditorInputs {
  /** The document's record and the list inside it. */
  record: Record<string, unknown>;
  rows: readonly unknown[];
  listKey: string;
  /** The document's entity (where a dragged row comes from). */
  entity: string;
  /** The card schema (ghost lines), if any. */
  schema: Record<string, unknown> | null;
  /** The record's field edit. */
  onChange: (name: string, value: unknown) => void;
  log: DiagnosticLog;
}

export interface ListEditor {
  /** Takes the inputs of the latest render. */
  update: (inputs: ListEditorInputs) => void;
  /** Writes `value` at the dotted `path` of the row `key` names. */
  field: (key: RowKey, path: string, value: unknown) => void;
  /** The remove button of a card: flips `inactive`. */
  toggle: (key: RowKey) => void;
  /** Removes exactly the row `key` names. */
  remove: (key: RowKey) => void;
  /** A row from the item selector: first, `temp`. */
  add: (row: Row) => void;
  /** The push button: its template against the record, appended. */
  push: (template: Record<string, unknown>) => void;
  /** What a drag of `row` carries. */
  dragOf: (row: Row) => LotDragStart;
}

/** A ghost line: the value template's result as text, or undefined for nothing. */
export function ghostLine(template: unknown, row: unknown): string | undefined {
  if (template === undefined || template === null) return undefined;
  const text = pieceText(resolveValueTemplate(template, row));
  return text === "" ? undefined : text;
}

/** What a drag of a row (or of the record itself, for a single card) carries. */
export function dragStartOf(
  schema: Record<string, unknown> | null,
  row: Row,
  record: Record<string, unknown>,
  entity: string,
  field: string,
): LotDragStart {
  const id = record._id;
  return {
    lotRow: row,
    originDoc: record,
    sourceEntity: entity,
    sourceField: field,
    sourceDocumentId: typeof id === "string" || typeof id === "number" ? id : null,
    ghostLine1: ghostLine(schema?.card_ghost_line1, row),
    ghostLine2: ghostLine(schema?.card_ghost_line2, row),
  };
}

export function createListEditor(initial: ListEditorInputs): ListEditor {
  let inputs = initial;
  const commit = (next: unknown[]) => {
    inputs = { ...inputs, rows: next };
    inputs.onChange(inputs.listKey, next);
  };
  return {
    update(next) {
      inputs = next;
    },
    field(key, path, value) {
      const next = setRowField(inputs.rows, key, path, value);
      if (next === null) inputs.log(REFUSED_PATH, path);
      else commit(next);
    },
    toggle(key) {
      commit(toggleRowInactive(inputs.rows, key));
    },
    remove(key) {
      commit(removeRow(inputs.rows, key));
    },
    add(row) {
      commit(prependTempRow(inputs.rows, row));
    },
    push(template) {
      commit(appendRow(inputs.rows, resolveRecordTemplate(template, { self: inputs.record })));
    },
    dragOf(row) {
      return dragStartOf(inputs.schema, row, inputs.record, inputs.entity, inputs.listKey);
    },
  };
}
