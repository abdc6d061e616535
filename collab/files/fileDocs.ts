// A record's attached files as the server pushes them (`file_docs`), decoded
// once here, with the texts a file card shows: the status tag's colour and
// the days-ago text of the upload.

import { idText, isRecord, recordsOf, stringOf, textOf } from "../../client/decode/json.ts";

/** One attached file. */
export interface FileDoc {
  /** The file record's id: it opens as a record of entity `file`. */
  id: string;
  name: string;
  /** `Processing`, `Extracting`, `Processed`, `Failed`, or whatever the server says. */
  status: string;
  /** The id a drag of the file carries. */
  documentId: string | null;
  createdDate: string | null;
  /** The uploader's full name; null when unknown. */
  uploader: string | null;
}

/** The entity a file opens as. */
export const FILE_ENTITY = "file";

/** Only a processed file opens as a record. */
export const OPENS_AS_RECORD = "Processed";

/**
 * The files of a pushed `file_docs`: null when the value is no list (the
 * patch carries no list to replace the pane's with); entries without an id
 * are left out.
 */
export function readFileDocs(value: unknown): FileDoc[] | null {
  if (!Array.isArray(value)) return null;
  return recordsOf(value).flatMap((entry) => {
    const id = idText(entry._id);
    if (id === null) return [];
    const createdBy = isRecord(entry.created_by) ? entry.created_by : {};
    return [
      {
        id,
        name: stringOf(entry.file_name) ?? "",
        status: stringOf(entry.file_upload_status) ?? "",
        documentId: idText(entry.file_document_id),
        createdDate: textOf(entry.created_date) ?? null,
        uploader: textOf(createdBy.user_full_name) ?? null,
      },
    ];
  });
}

const STATUS_CLASSES: Readonly<Record<string, string>> = {
  Processing: "os-bg--blue",
  Extracting: "os-bg--orange",
  Processed: "os-bg--green",
  Failed: "os-bg--red",
};

/** The status tag's colour class; null for a status the interface does not know. */
export function statusClass(status: string): string | null {
  return Object.hasOwn(STATUS_CLASSES, status) ? (STATUS_CLASSES[status] ?? null) : null;
}

const DAY_MS = 24 * 60 * 60 * 1000;

/** Whole days since the moment: "Today" for 0 or less, else "3d"; empty for no date. */
export function daysAgo(value: string | null, now: number): string {
  if (value === null || value === "") return "";
  const time = new Date(value).getTime();
  if (Number.isNaN(time)) return "";
  const days = Math.floor((now - time) / DAY_MS);
  return days <= 0 ? "Today" : `${days}d`;
}
