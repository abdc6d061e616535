// How the dashboard writes its values: sizes, dates and times, gigabytes and
// terabytes, counts and page numbers. An absent value is written "—".

export const NONE = "—";

const KB = 1024;
const MB = KB * 1024;
const GB = MB * 1024;
const TB = GB * 1024;

function isNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

/** Bytes as B (whole), KB or MB (one decimal) or GB (two decimals). */
export function formatSize(bytes: unknown): string {
  if (!isNumber(bytes)) return NONE;
  if (bytes < KB) return `${bytes} B`;
  if (bytes < MB) return `${(bytes / KB).toFixed(1)} KB`;
  if (bytes < GB) return `${(bytes / MB).toFixed(1)} MB`;
  return `${(bytes / GB).toFixed(2)} GB`;
}

/** Bytes in gigabytes with two decimals. */
export function formatGigabytes(bytes: unknown): string {
  return isNumber(bytes) ? `${(bytes / GB).toFixed(2)} GB` : NONE;
}

/** Bytes in terabytes with two decimals. */
export function formatTerabytes(bytes: unknown): string {
  return isNumber(bytes) ? `${(bytes / TB).toFixed(2)} TB` : NONE;
}

const DATE_TIME: Intl.DateTimeFormatOptions = {
  year: "2-digit",
  month: "2-digit",
  day: "2-digit",
  hour: "2-digit",
  minute: "2-digit",
};

/** A date-time (text or milliseconds) in the user's locale, in local time. */
export function formatDateTime(value: unknown, locale?: string): string {
  if (typeof value !== "string" && !isNumber(value)) return NONE;
  if (value === "") return NONE;
  const date = new Date(value);
  if (Number.isNaN(date.getTime())) return NONE;
  return date.toLocaleString(locale, DATE_TIME);
}

/** A count with thousands separators; 0 when absent. */
export function formatCount(value: unknown): string {
  return (isNumber(value) ? value : 0).toLocaleString("en-US");
}

export const PAGE_SIZE = 10;

/** The number of pages of `total` rows, 10 a page: at least 1. */
export function pageCount(total: unknown): number {
  const rows = isNumber(total) && total > 0 ? total : 0;
  return Math.max(1, Math.ceil(rows / PAGE_SIZE));
}
