// The sortable table's sort: the header click cycle and the comparison of
// two values (numbers, dates written as YYYY-MM-DD…, else text by locale).

import { readPath } from "../../decode/fieldPath.ts";

export type SortDir = "asc" | "desc";
export interface SortState {
  key: string;
  dir: SortDir;
}

/** A header click: none → asc → desc → none for the same column; another column starts at asc. */
export function nextSort(current: SortState | null, key: string): SortState | null {
  if (current === null || current.key !== key) return { key, dir: "asc" };
  return current.dir === "asc" ? { key, dir: "desc" } : null;
}

/** A row's value at a dotted path (see decode/fieldPath.ts). */
export const valueAtPath = readPath;

const LEADING_DATE = /^\d{4}-\d{2}-\d{2}/;

/** A value as text: missing as empty, objects as JSON. */
export function asText(value: unknown): string {
  if (value === undefined || value === null) return "";
  if (typeof value === "string") return value;
  if (typeof value === "number" || typeof value === "boolean" || typeof value === "bigint") {
    return String(value);
  }
  return typeof value === "object" ? JSON.stringify(value) : "";
}

/** Ascending comparison of two cell values. */
export function compareValues(a: unknown, b: unknown): number {
  if (typeof a === "number" && typeof b === "number") return a - b;
  if (
    typeof a === "string" &&
    typeof b === "string" &&
    LEADING_DATE.test(a) &&
    LEADING_DATE.test(b)
  ) {
    const left = Date.parse(a);
    const right = Date.parse(b);
    if (!Number.isNaN(left) && !Number.isNaN(right)) return left - right;
  }
  return asText(a).localeCompare(asText(b));
}

/** A sorted copy of the rows (the given list is left alone). */
export function sortRows<T>(rows: readonly T[], sort: SortState | null): T[] {
  if (sort === null) return rows.slice();
  const sign = sort.dir === "asc" ? 1 : -1;
  return rows
    .slice()
    .sort((a, b) => sign * compareValues(valueAtPath(a, sort.key), valueAtPath(b, sort.key)));
}
