// Upload rows: the queue's rows for files being uploaded and the rows of the
// files the server already holds, with the texts a row card shows.

import { asRecord, countOf, idText, stringOf } from "../../client/decode/json.ts";

export type QueueStatus = "waiting" | "uploading" | "uploaded" | "failed";

export interface UploadRow {
  id: string;
  name: string;
  type: string;
  sizeBytes: number;
  /** A queue status, or the server's status text. */
  status: string;
  /** 0..100 while uploading; absent otherwise. */
  progress?: number | undefined;
  error?: string | undefined;
  source: string;
  createdAt: string;
  /** Whether the row belongs to the queue (as opposed to the server's list). */
  queued: boolean;
}

/** A new queue row; `serial` counts from 1 over the engine's life. */
export function queueRow(
  file: { name: string; type: string; size: number },
  serial: number,
  nowMs: number,
): UploadRow {
  return {
    id: `q${String(serial)}-${String(nowMs)}`,
    name: file.name,
    type: file.type,
    sizeBytes: file.size,
    status: "waiting",
    source: "",
    createdAt: "",
    queued: true,
  };
}

/** One server file as a row; null for an entry that is not an object. */
export function serverRow(raw: unknown, localDate: (value: string) => string): UploadRow | null {
  const entry = asRecord(raw);
  if (!entry) return null;
  const date = stringOf(entry.intake_date);
  return {
    id: idText(entry._id) ?? "",
    name: stringOf(entry.intake_name) ?? "",
    type: stringOf(entry.intake_type) ?? "",
    sizeBytes: countOf(entry.intake_size) ?? 0,
    status: stringOf(entry.intake_status) ?? "Uploaded",
    source: stringOf(entry.intake_source) ?? "DesktopApp",
    createdAt: date === undefined ? "" : localDate(date),
    queued: false,
  };
}

/** The server rows of an `api/intakeFetch` answer; none when it has no `files` list. */
export function serverRows(answer: unknown, localDate: (value: string) => string): UploadRow[] {
  const files = asRecord(answer)?.files;
  if (!Array.isArray(files)) return [];
  return files.flatMap((file) => serverRow(file, localDate) ?? []);
}

/** A date text in the machine's local form; the text itself when it is no date. */
export function localDateText(value: string): string {
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? value : date.toLocaleString();
}

export interface StatusTag {
  label: string;
  /** The tag's colour class; empty for none. */
  className: string;
}

const STATUS_TAGS: Readonly<Record<string, StatusTag>> = {
  waiting: { label: "Waiting", className: "os-tag-alt" },
  uploading: { label: "Uploading", className: "os-bg--blue" },
  uploaded: { label: "Uploaded", className: "os-bg--green" },
  failed: { label: "Failed", className: "os-bg--red" },
  Uploaded: { label: "Uploaded", className: "os-bg--green" },
  Ready: { label: "Ready", className: "os-bg--green" },
  Processing: { label: "Processing", className: "os-bg--blue" },
  Uploading: { label: "Uploading", className: "os-bg--blue" },
  Failed: { label: "Failed", className: "os-bg--red" },
  Deleted: { label: "Deleted", className: "os-bg--red" },
};

export function statusTag(status: string): StatusTag {
  return (
    (Object.hasOwn(STATUS_TAGS, status) ? STATUS_TAGS[status] : undefined) ?? {
      label: status === "" ? "—" : status,
      className: "",
    }
  );
}

const UNITS = [" KB", " MB", " GB"] as const;

/** "512 B", "1.5 KB", "64.0 MB"…; empty for a size that is not a positive number. */
export function sizeText(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes <= 0) return "";
  if (bytes < 1024) return `${String(bytes)} B`;
  let value = bytes / 1024;
  let unit = 0;
  while (value >= 1024 && unit < UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return `${value.toFixed(1)}${UNITS[unit] ?? ""}`;
}

const TYPES_BY_EXTENSION: Readonly<Record<string, string>> = {
  parquet: "application/vnd.apache.parquet",
  pdf: "application/pdf",
  csv: "text/csv",
  xlsx: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
  xls: "application/vnd.ms-excel",
  zip: "application/zip",
  qbo: "application/vnd.intuit.qbo",
  qbw: "application/vnd.intuit.qbw",
  qbb: "application/vnd.intuit.qbb",
  mdb: "application/msaccess",
  accdb: "application/msaccess",
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  gif: "image/gif",
  webp: "image/webp",
  txt: "text/plain",
  json: "application/json",
  xml: "application/xml",
  docx: "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
  doc: "application/msword",
};

/** The file's own content type, else the one its extension names. */
export function contentTypeOf(name: string, ownType: string): string {
  if (ownType !== "") return ownType;
  const dot = name.lastIndexOf(".");
  const extension = dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
  return (
    (Object.hasOwn(TYPES_BY_EXTENSION, extension) ? TYPES_BY_EXTENSION[extension] : undefined) ??
    "application/octet-stream"
  );
}
