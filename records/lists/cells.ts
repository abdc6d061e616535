// What the cells of cards and list tables show, as text: read-only card
// cells, the column kinds of a list table (entity names, short dates, a day
// with its clock time, the running time of a time entry) and the cells of a
// fixed table over the record's own fields. No React here: the views only
// place these texts.

import { readPath } from "../../client/decode/fieldPath.ts";
import { isRecord } from "../../client/decode/json.ts";
import type { Section } from "../decode/schema.ts";
import { passesShowIf } from "../document/rules.ts";
import { readOnlyDateText } from "../fields/dateText.ts";
import { isoToDay } from "../fields/dates.ts";
import { calendarDaysBetween, clockTime, dayLabel, monthDay, toDate } from "../lookup/cellRules.ts";
import { moneyText, NO_VALUE } from "./money.ts";

/** The fields an object shows as, in this order, when its cell names none. */
const OBJECT_NAMES = [
  "item_memo",
  "company_name",
  "user_full_name",
  "document_title",
  "document_number",
] as const;

function present(value: unknown): boolean {
  return value !== null && value !== undefined;
}

function textOf(value: unknown): string {
  if (typeof value === "string") return value;
  if (typeof value === "number") return Number.isFinite(value) ? String(value) : NO_VALUE;
  if (typeof value === "boolean") return String(value);
  return NO_VALUE;
}

/** An object as one text: the field `displayKey` names, else the first of the usual names that holds one. */
export function objectText(value: Record<string, unknown>, displayKey?: unknown): string {
  const names = typeof displayKey === "string" && displayKey !== "" ? [displayKey] : OBJECT_NAMES;
  for (const name of names) {
    const shown = readPath(value, name);
    if (present(shown) && shown !== "" && !isRecord(shown)) return textOf(shown);
  }
  return NO_VALUE;
}

/**
 * A read-only card cell: the value at `section_key`, or when that is null the
 * value at `section_fallback_key`; money text for money, the date form for
 * dates, an object by its name, "—" for nothing.
 */
export function readOnlyCellText(cell: Section, row: unknown, zone: string): string {
  const key = typeof cell.section_key === "string" ? cell.section_key : "";
  let value = key === "" ? undefined : readPath(row, key);
  if (!present(value) && typeof cell.section_fallback_key === "string") {
    value = readPath(row, cell.section_fallback_key);
  }
  if (!present(value)) return NO_VALUE;
  switch (cell.section_type) {
    case "money_fragment":
      return moneyText(typeof value === "string" && value.trim() !== "" ? Number(value) : value);
    case "date_fragment":
      return readOnlyDateText(value, cell.section_with_time === true, zone);
  }
  if (isRecord(value)) return objectText(value, cell.section_display_key);
  if (Array.isArray(value)) return NO_VALUE;
  return textOf(value);
}

/** The columns of a card, and the class a cell takes for its `section_span` (1 by default). */
export function cellSpanClass(span: unknown, columns: number): string | null {
  const wide = typeof span === "number" && Number.isFinite(span) && span > 1 ? Math.floor(span) : 1;
  if (wide >= columns) return "lc__cell--full";
  if (wide === 3) return "lc__cell--span3";
  if (wide === 2) return "lc__cell--span2";
  return null;
}

/** Whether a row's card can be dragged: `card_draggable` true or a passing display rule, a saved row, an editable view. */
export function isRowDraggable(draggable: unknown, row: unknown, readOnly: boolean): boolean {
  if (readOnly || (isRecord(row) && row.temp === true)) return false;
  if (draggable === true) return true;
  if (!isRecord(draggable)) return false;
  return passesShowIf(draggable, isRecord(row) ? row : null);
}

/** Whether some row is a time entry that still runs (in, no out): its table then redraws each second. */
export function hasRunningEntry(rows: readonly unknown[]): boolean {
  return rows.some(
    (row) => isRecord(row) && present(row.time_in_date) && !present(row.time_out_date),
  );
}

function two(value: number): string {
  return String(value).padStart(2, "0");
}

/**
 * A time entry's length: from `time_in_date` to `time_out_date` (`now` while
 * it runs), never negative, as hours:minutes:seconds; "—" without a start.
 */
export function durationText(row: unknown, now: number): string {
  if (!isRecord(row)) return NO_VALUE;
  const start = toDate(row.time_in_date);
  if (start === null) return NO_VALUE;
  const end = present(row.time_out_date) ? toDate(row.time_out_date) : new Date(now);
  if (end === null) return NO_VALUE;
  const seconds = Math.max(0, Math.floor((end.getTime() - start.getTime()) / 1000));
  return `${Math.floor(seconds / 3600)}:${two(Math.floor(seconds / 60) % 60)}:${two(seconds % 60)}`;
}

/** A short date ("Jan 5") by the value's calendar day; null when it is no date. */
export function shortDateText(value: unknown): string | null {
  const day = isoToDay(value);
  if (day === null) return null;
  const [year, month, date] = day.split("-").map(Number);
  return monthDay(new Date(year ?? 0, (month ?? 1) - 1, date ?? 1));
}

/** What a list table's cell shows: a text, or a day with its clock time floated beside it. */
export type TableCell =
  { kind: "text"; text: string } | { kind: "datetime"; day: string; time: string };

export interface TableCellContext {
  now: number;
  /** An entity's display name, or undefined when the session has none for it. */
  entityName: (entity: string) => string | undefined;
}

/** A list table's cell by its column's kind. */
export function tableCell(column: unknown, row: unknown, context: TableCellContext): TableCell {
  const spec = isRecord(column) ? column : {};
  const key = typeof spec.section_key === "string" ? spec.section_key : "";
  const value = key === "" ? undefined : readPath(row, key);
  const text = (shown: string): TableCell => ({ kind: "text", text: shown });
  switch (spec.section_type) {
    case "entity_map": {
      if (typeof value === "string" && value !== "")
        return text(context.entityName(value) ?? value);
      return text(present(value) && value !== "" ? textOf(value) : NO_VALUE);
    }
    case "date_short":
      return text((present(value) && shortDateText(value)) || NO_VALUE);
    case "datetime": {
      const date = present(value) && value !== "" ? toDate(value) : null;
      if (date === null) return text(NO_VALUE);
      return {
        kind: "datetime",
        day: dayLabel(date, new Date(context.now)),
        time: clockTime(date),
      };
    }
    case "live_duration":
      return text(durationText(row, context.now));
    default:
      if (!present(value) || value === "") return text(NO_VALUE);
      return text(isRecord(value) ? objectText(value) : textOf(value));
  }
}

/**
 * A cell of a fixed table over the record: a `value` as its text, else the
 * record's value at `key` (empty when `show_if.truthy` and the value is
 * falsy), by `type`: money text, a short date, the age in whole days
 * ("Today" for none), or plain text. No specification: empty.
 */
export function fixedCellText(spec: unknown, record: unknown, now: number): string {
  if (!isRecord(spec)) return "";
  if ("value" in spec) return present(spec.value) ? textOf(spec.value) : "";
  const key = typeof spec.key === "string" ? spec.key : "";
  const value = key === "" ? undefined : readPath(record, key);
  if (isRecord(spec.show_if) && spec.show_if.truthy === true && !value) return "";
  switch (spec.type) {
    case "money":
      return present(value) ? moneyText(value) : NO_VALUE;
    case "date":
      return (present(value) && value !== "" && shortDateText(value)) || NO_VALUE;
    case "age": {
      const date = present(value) && value !== "" ? toDate(value) : null;
      if (date === null) return NO_VALUE;
      const days = -calendarDaysBetween(new Date(now), date);
      return days <= 0 ? "Today" : `${days}d`;
    }
    default:
      if (!present(value)) return "";
      return isRecord(value) ? objectText(value) : textOf(value);
  }
}
