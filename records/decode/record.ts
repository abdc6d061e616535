// The answers of the record calls: a record with its layout (`api/crudFetch`),
// a saved record (`api/crudEdit`) and the id of a new record
// (`api/crudFetchId`).

import { asRecord, idText, nonEmptyString, recordsOf } from "../../client/decode/json.ts";
import type { BoxConfig, DocRecord } from "../workspace/types.ts";

export interface RecordAnswer {
  /** The record's fields, without its layout. */
  record: DocRecord;
  /** The record's `box_config`; null when the answer has none (or it is no object). */
  boxConfig: BoxConfig | null;
}

/** The answer of `api/crudFetch`; null when it is no record. */
export function readRecordAnswer(answer: unknown): RecordAnswer | null {
  const fields = asRecord(answer);
  if (fields === null) return null;
  const { box_config: boxConfig, ...record } = fields;
  return { record, boxConfig: asRecord(boxConfig) };
}

/**
 * The saved record of an `api/crudEdit` answer (its `document`) without the
 * layout fields `box_config` and `box_ref`; null when the answer carries no
 * record.
 */
export function readSavedRecord(answer: unknown): DocRecord | null {
  const saved = asRecord(asRecord(answer)?.document);
  if (saved === null) return null;
  const record: DocRecord = { ...saved };
  delete record.box_config;
  delete record.box_ref;
  return record;
}

/** The id (`document_id`, as text) of the record an `api/crudFetchId` answer names; null when none. */
export function readCreatedId(answer: unknown): string | null {
  return idText(asRecord(answer)?.document_id);
}

/** One field of a refused save that both sides changed, as the server names it. */
export interface ConflictEntry {
  /** The field's path (`order_notes`, `location_address.city`, `order_lines[<id>].line_quantity`). */
  field: string;
  theirs: unknown;
  base: unknown;
  /** Who changed it, when the server says. */
  by: string | null;
}

export interface ConflictAnswer {
  conflicts: ConflictEntry[];
  /** The stored record now, the new base of the next save. */
  current: DocRecord;
}

/**
 * The answer of a save refused because others saved the same fields since
 * (`{ error, conflicts: [{ field, mine, theirs, base }], current }`); null
 * when it carries no current record. Conflicts without a field are dropped.
 * A name of who changed a field is read from the conflict's or the answer's
 * `changed_by` when the server sends one.
 */
export function readConflictAnswer(answer: unknown): ConflictAnswer | null {
  const fields = asRecord(answer);
  const current = readSavedRecord({ document: fields?.current });
  if (fields === null || current === null) return null;
  const everyone = nonEmptyString(fields.changed_by) ?? null;
  const conflicts = recordsOf(fields.conflicts).flatMap((entry): ConflictEntry[] => {
    const field = nonEmptyString(entry.field);
    if (field === undefined) return [];
    const by = nonEmptyString(entry.changed_by) ?? everyone;
    return [{ field, theirs: entry.theirs ?? null, base: entry.base ?? null, by }];
  });
  return { conflicts, current };
}
