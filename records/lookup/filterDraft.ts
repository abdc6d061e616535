// The filter overlay's working copy of the filter document: field edits,
// the sort choice and its direction, and how many filters are active. Every
// function returns a new copy and leaves the given one alone.

import type { FilterDoc } from "../config/types.ts";
import { dayToIso, isoToDay } from "../fields/dates.ts";

export const SORT_KEY = "lookup_sort_key";
export const SORT_DIRECTION = "lookup_sort_direction";

function without(draft: FilterDoc, keys: readonly string[]): FilterDoc {
  return Object.fromEntries(Object.entries(draft).filter(([key]) => !keys.includes(key)));
}

/** A value that removes its key: null, undefined, empty text or an empty list. */
export function isEmptyFilterValue(value: unknown): boolean {
  return (
    value === null ||
    value === undefined ||
    value === "" ||
    (Array.isArray(value) && value.length === 0)
  );
}

/** The copy with one field set; an empty value (or a toggle switched off) removes the key. */
export function setFilterField(draft: FilterDoc, key: string, value: unknown): FilterDoc {
  if (isEmptyFilterValue(value) || value === false) return without(draft, [key]);
  return { ...draft, [key]: value };
}

/** The chosen direction: 1 ascending, else -1 (also with no sort chosen). */
export function sortDirectionOf(draft: FilterDoc): 1 | -1 {
  return draft[SORT_DIRECTION] === 1 ? 1 : -1;
}

/**
 * A click on a sort box: a box not chosen becomes the sort, descending; the
 * chosen box clears the sort.
 */
export function toggleSortChoice(draft: FilterDoc, sortKey: string): FilterDoc {
  if (draft[SORT_KEY] === sortKey) return without(draft, [SORT_KEY, SORT_DIRECTION]);
  return { ...draft, [SORT_KEY]: sortKey, [SORT_DIRECTION]: -1 };
}

/** Flips the chosen sort between ascending and descending. */
export function flipSortDirection(draft: FilterDoc): FilterDoc {
  return { ...draft, [SORT_DIRECTION]: sortDirectionOf(draft) === 1 ? -1 : 1 };
}

/** Active filters: every key but the sort direction (so a chosen sort counts as one). */
export function activeFilterCount(filterDoc: FilterDoc): number {
  return Object.keys(filterDoc).filter((key) => key !== SORT_DIRECTION).length;
}

export interface DateRange {
  from: string | null;
  to: string | null;
}

/** The instant of a local time on a "YYYY-MM-DD" day, as ISO text; null when it is no day. */
function localInstant(day: string | null, hours: [number, number, number, number]): string | null {
  if (day === null || day === "" || dayToIso(day) === null) return null;
  const date = new Date(
    Number(day.slice(0, 4)),
    Number(day.slice(5, 7)) - 1,
    Number(day.slice(8, 10)),
  );
  date.setHours(...hours);
  return date.toISOString();
}

/**
 * A date range field's value from its two days ("YYYY-MM-DD", empty or
 * null): `from` is 00:00:00.000 local time of the first day and `to`
 * 23:59:59.999 local time of the last, so the whole last day is inside the
 * range. Null when both are empty.
 */
export function dateRangeValue(from: string | null, to: string | null): DateRange | null {
  const start = localInstant(from, [0, 0, 0, 0]);
  const end = localInstant(to, [23, 59, 59, 999]);
  return start === null && end === null ? null : { from: start, to: end };
}

/** The two days ("YYYY-MM-DD", empty when unset) of the range held under a key, by local day. */
export function dateRangeInputs(value: unknown): { from: string; to: string } {
  const range = value !== null && typeof value === "object" ? (value as Partial<DateRange>) : {};
  return { from: isoToDay(range.from) ?? "", to: isoToDay(range.to) ?? "" };
}
