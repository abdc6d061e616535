import { MAX_PAGE_SIZE, type RecordStore, type StoredRecord } from "../db/records";
import type { EntityName } from "../db/entities";

/** One line of an order, as the reports read it. */
export interface OrderLine {
  _id: string;
  line_sku?: string;
  line_description?: string;
  line_unit?: string;
  line_quantity?: number;
  line_unit_price?: number;
  line_amount?: number;
  inactive?: boolean;
}

/** Every saved, not removed record of `entity`, ordered by `sortField` then id. */
export function allRecords(
  records: RecordStore,
  entity: EntityName,
  sortField: string,
): StoredRecord[] {
  const out: StoredRecord[] = [];
  for (let offset = 0; ; offset += MAX_PAGE_SIZE) {
    const page = records.find(entity, {
      sort: { field: sortField, direction: 1 },
      limit: MAX_PAGE_SIZE,
      offset,
    });
    out.push(...page.rows.filter((row) => row.inactive !== true));
    if (page.rows.length < MAX_PAGE_SIZE) return out;
  }
}

/** The lines of an order that are not removed. */
export function linesOf(order: StoredRecord): OrderLine[] {
  const lines = Array.isArray(order.order_lines) ? (order.order_lines as OrderLine[]) : [];
  return lines.filter((line) => line.inactive !== true);
}

export const text = (value: unknown): string => (typeof value === "string" ? value : "");
export const amount = (value: unknown): number =>
  typeof value === "number" && Number.isFinite(value) ? value : 0;

/** "$1,234.50". */
export function money(value: number): string {
  return `$${value.toLocaleString("en-US", { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`;
}

// The organisation's zone (the clients' DEFAULT_TZ); not imported from the
// lookup configuration, which imports the report catalogue.
const DAY_IN_ZONE = new Intl.DateTimeFormat("en-CA", {
  timeZone: "America/Chicago",
  year: "numeric",
  month: "2-digit",
  day: "2-digit",
});

/** "2026-03-05": the organisation's day of a time (an ISO text or a Date); "" for none. */
export function day(time: unknown): string {
  const ms =
    time instanceof Date ? time.getTime() : typeof time === "string" ? Date.parse(time) : NaN;
  return Number.isNaN(ms) ? "" : DAY_IN_ZONE.format(ms);
}

/** "2026-03": the organisation's month of a time. */
export function month(time: unknown): string {
  return day(time).slice(0, 7);
}

/** Record titles by id, for the records of `entity`. */
export function titlesById(records: StoredRecord[]): Map<string, string> {
  return new Map(records.map((r) => [r._id, text(r.document_title)]));
}

/** "1 line", "3 lines". */
export function lineCount(n: number): string {
  return n === 1 ? "1 line" : `${n} lines`;
}
