// The one rule for what names a record: its `document_title`, else its
// `document_number`. A field counts when it holds a text that is not empty
// or a number (written out); anything else is passed over.

import { firstText, isRecord } from "../../client/decode/json.ts";

/** The record's own title, or undefined when neither title field names it (or it is no record). */
export function recordTitle(record: unknown): string | undefined {
  return isRecord(record) ? firstText(record.document_title, record.document_number) : undefined;
}

/** The title of a record's window: the record's title, else the entity name, else empty. */
export function windowTitle(record: unknown, entity: string | null | undefined): string {
  return recordTitle(record) ?? entity ?? "";
}
