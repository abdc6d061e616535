// The answers of the record calls: a record with its layout (`api/crudFetch`),
// a saved record (`api/crudEdit`) and the id of a new record
// (`api/crudFetchId`).

import { asRecord, idText } from "../../client/decode/json.ts";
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
