// How one cell of the lookup table shows: the column's kind, the value at
// its key, and the text, tag, icon or dot that value becomes. Plain
// functions over plain data; the table row only draws what they return.

import { readField, readPath } from "../../client/decode/fieldPath.ts";
import type { ColumnDef, HitDoc } from "../config/types.ts";
import { isoToDay } from "../fields/dates.ts";

/** Below this pane width a `next_contact` column shrinks to a dot. */
export const NARROW_TABLE_WIDTH = 450;
/** A moment less than this far ahead is due soon. */
export const SOON_MS = 30 * 60 * 1000;
/** Cell width of plain columns when the column names none. */
export const DEFAULT_CELL_WIDTH = 200;
export const EMPTY_CELL = "—";

export type ColumnKind =
  | "text"
  | "icon_lock"
  | "icon_flag"
  | "date"
  | "date_short"
  | "number"
  | "money"
  | "status_tag"
  | "next_contact";

const KINDS: ReadonlySet<string> = new Set([
  "text",
  "icon_lock",
  "icon_flag",
  "date",
  "date_short",
  "number",
  "money",
  "status_tag",
  "next_contact",
]);

function textProp(column: ColumnDef, name: string): string | undefined {
  const value = column[name];
  return typeof value === "string" && value !== "" ? value : undefined;
}

/** The column's kind: `table_column_type`, else `tile_table_type`, else text. Unknown kinds show as text. */
export function columnKind(column: ColumnDef): ColumnKind {
  const kind = textProp(column, "table_column_type") ?? textProp(column, "tile_table_type");
  return kind !== undefined && KINDS.has(kind) ? (kind as ColumnKind) : "text";
}

/** Where the value comes from: `table_column_key`, else `tile_table_key`. */
export function columnKey(column: ColumnDef): string | undefined {
  return textProp(column, "table_column_key") ?? textProp(column, "tile_table_key");
}

/** Header text: `tile_table_label` wins over `table_column_label`. */
export function columnLabel(column: ColumnDef): string {
  return textProp(column, "tile_table_label") ?? textProp(column, "table_column_label") ?? "";
}

/** A row's value at a key: a field name, or `$` and a dotted path into the row. */
export function valueAtKey(row: Record<string, unknown>, key: string): unknown {
  return key.startsWith("$") ? readPath(row, key.slice(1)) : readField(row, key);
}

/** Any value as text: objects as JSON, so they never show as "[object Object]". */
export function displayText(value: unknown): string {
  if (value === undefined || value === null) return "";
  if (typeof value === "string") return value;
  if (typeof value === "number" || typeof value === "boolean" || typeof value === "bigint") {
    return String(value);
  }
  return typeof value === "object" ? JSON.stringify(value) : "";
}

function isEmpty(value: unknown): boolean {
  return value === undefined || value === null || value === "";
}

/** What a row's cells need besides the row: its marks, the pane width and the time. */
export interface CellContext {
  /** The row's document is in the locked documents. */
  locked: boolean;
  /** The flagged documents' entry for the row: undefined when they have none. */
  flagged: boolean | undefined;
  /** The pane is known to be narrower than 450 px. */
  narrow: boolean;
  /** The current time in milliseconds (dates are relative to it). */
  now: number;
}

export type CellContent =
  /** Nothing drawn: icon columns and narrow next-contact columns without a value. */
  | { kind: "blank" }
  | { kind: "text"; text: string }
  | { kind: "tag"; text: string; className: string }
  | { kind: "lock" }
  | { kind: "flag" }
  | { kind: "dot"; className: string };

const BLANK: CellContent = { kind: "blank" };
const DASH: CellContent = { kind: "text", text: EMPTY_CELL };

export function isNarrowPane(paneWidth: number | null): boolean {
  return paneWidth !== null && paneWidth < NARROW_TABLE_WIDTH;
}

/** The style class of a column's header and cells, or "" for plain columns. */
export function columnClass(kind: ColumnKind, paneWidth: number | null): string {
  if (kind === "icon_lock" || kind === "icon_flag") return "is-icon-col";
  if (kind === "next_contact")
    return isNarrowPane(paneWidth) ? "is-icon-col" : "is-next-contact-col";
  return "";
}

/** What one cell shows. */
export function cellContent(column: ColumnDef, row: HitDoc, context: CellContext): CellContent {
  const kind = columnKind(column);
  if (kind === "icon_lock") return context.locked ? { kind: "lock" } : BLANK;
  if (kind === "icon_flag") {
    if (context.flagged !== undefined) return context.flagged ? { kind: "flag" } : BLANK;
    const key = textProp(column, "tile_table_key");
    return key !== undefined && valueAtKey(row, key) ? { kind: "flag" } : BLANK;
  }
  const narrowContact = kind === "next_contact" && context.narrow;
  const empty = narrowContact ? BLANK : DASH;
  const key = columnKey(column);
  if (key === undefined) return empty;
  let value = valueAtKey(row, key);
  const objectKey = textProp(column, "tile_table_object_key");
  if (objectKey !== undefined && value !== null && typeof value === "object") {
    value = readField(value, objectKey);
  }
  if (isEmpty(value)) return empty;
  switch (kind) {
    case "date":
    case "date_short": {
      // By the value's local calendar day, so a date-only value (noon of its
      // day, or a plain "YYYY-MM-DD") shows the day it names.
      const day = isoToDay(value);
      if (day === null) return { kind: "text", text: String(value) };
      const [year, month, date] = day.split("-").map(Number);
      return { kind: "text", text: monthDay(new Date(year ?? 0, (month ?? 1) - 1, date ?? 1)) };
    }
    case "number":
    case "money": {
      const number = typeof value === "number" ? value : Number(value);
      return Number.isFinite(number) && typeof value !== "boolean"
        ? { kind: "text", text: groupNumber(number) }
        : { kind: "text", text: String(value) };
    }
    case "status_tag": {
      const text = String(value);
      const colors = column.tile_table_tag_colors;
      const color =
        colors !== null && typeof colors === "object"
          ? (colors as Record<string, unknown>)[text]
          : undefined;
      return { kind: "tag", text, className: typeof color === "string" ? color : "" };
    }
    case "next_contact": {
      const date = toDate(value);
      if (!date) return narrowContact ? BLANK : { kind: "text", text: String(value) };
      const urgency = urgencyOf(date.getTime(), context.now);
      if (narrowContact) return { kind: "dot", className: DOT_CLASS[urgency] };
      return {
        kind: "tag",
        text: `${dayLabel(date, new Date(context.now))} ${clockTime(date)}`,
        className: TAG_CLASS[urgency],
      };
    }
    default:
      return { kind: "text", text: displayText(value) };
  }
}

export type Urgency = "overdue" | "soon" | "later";

/** Overdue when the moment has passed; soon when it is less than 30 minutes ahead. */
export function urgencyOf(at: number, now: number): Urgency {
  if (at < now) return "overdue";
  if (at - now < SOON_MS) return "soon";
  return "later";
}

const DOT_CLASS: Record<Urgency, string> = {
  overdue: "is-clock--overdue",
  soon: "is-clock--soon",
  later: "is-clock--faded",
};
const TAG_CLASS: Record<Urgency, string> = {
  overdue: "os-bg--red",
  soon: "os-bg--yellow",
  later: "",
};

/** A date from a date value (a Date, an ISO text or milliseconds), or null. */
export function toDate(value: unknown): Date | null {
  if (value instanceof Date) return Number.isNaN(value.getTime()) ? null : value;
  if (typeof value !== "string" && typeof value !== "number") return null;
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? null : date;
}

const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
const WEEKDAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];
const DAY_MS = 24 * 60 * 60 * 1000;

/** Short month and day of the month, local time: "Jan 5". */
export function monthDay(date: Date): string {
  return `${MONTHS[date.getMonth()] ?? ""} ${date.getDate()}`;
}

/** English ordinal suffix of a day of the month: 1st, 2nd, 3rd, 4th … 11th, 12th, 13th … 21st. */
export function ordinal(day: number): string {
  const lastTwo = day % 100;
  if (lastTwo >= 11 && lastTwo <= 13) return `${day}th`;
  switch (day % 10) {
    case 1:
      return `${day}st`;
    case 2:
      return `${day}nd`;
    case 3:
      return `${day}rd`;
    default:
      return `${day}th`;
  }
}

/** Whole calendar days from `now`'s local day to `date`'s (negative in the past). */
export function calendarDaysBetween(now: Date, date: Date): number {
  const from = Date.UTC(now.getFullYear(), now.getMonth(), now.getDate());
  const to = Date.UTC(date.getFullYear(), date.getMonth(), date.getDate());
  return Math.round((to - from) / DAY_MS);
}

/**
 * The day label: "Today", "Tomorrow", "Yesterday"; the short weekday 2 to 6
 * days ahead; otherwise the short month and the day with its ordinal.
 */
export function dayLabel(date: Date, now: Date): string {
  const days = calendarDaysBetween(now, date);
  if (days === 0) return "Today";
  if (days === 1) return "Tomorrow";
  if (days === -1) return "Yesterday";
  if (days >= 2 && days <= 6) return WEEKDAYS[date.getDay()] ?? "";
  return `${MONTHS[date.getMonth()] ?? ""} ${ordinal(date.getDate())}`;
}

const clockFormat = new Intl.DateTimeFormat(undefined, { hour: "2-digit", minute: "2-digit" });

/** Hours and minutes, two digits each, in the user's locale. */
export function clockTime(date: Date): string {
  return clockFormat.format(date);
}

const numberFormat = new Intl.NumberFormat("en-US", { maximumFractionDigits: 3 });

/** A number with en-US thousands grouping and at most three decimals, no currency sign. */
export function groupNumber(value: number): string {
  return numberFormat.format(value);
}
