// The value rules of the workspace store: the JSON deep copy, the deep
// difference that decides whether a document has unsaved changes, the
// client-only `meta__` fields.

import type { DocRecord } from "./types.ts";

/** Top-level fields with this prefix are client-only view state. */
export const META_PREFIX = "meta__";

/**
 * A copy made by writing the value as JSON text and reading it back:
 * functions and undefined values do not survive, dates become text.
 */
export function deepCopy<T>(value: T): T {
  if (value === undefined) return value;
  return JSON.parse(JSON.stringify(value)) as T;
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return false;
  const proto = Object.getPrototypeOf(value) as unknown;
  return proto === Object.prototype || proto === null;
}

/**
 * Null, missing, an empty list or an object without keys. A date is not
 * empty; neither are an empty text and 0.
 */
export function isEmptyValue(value: unknown): boolean {
  if (value === null || value === undefined) return true;
  if (Array.isArray(value)) return value.length === 0;
  return isPlainObject(value) && Object.keys(value).length === 0;
}

/**
 * True when the two records (or lists) differ, key by key over the keys of
 * either: two empty values (see isEmptyValue) are alike, an empty and a
 * non-empty one differ, objects and lists recurse (lists by index), every
 * other value compares by strict equality. A list never equals a plain
 * object, and dates compare by their moment.
 */
export function deepDifferent(a: unknown, b: unknown): boolean {
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) {
    return valueDifferent(a, b);
  }
  if (Array.isArray(a) !== Array.isArray(b)) return true;
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  const keys = new Set([...Object.keys(left), ...Object.keys(right)]);
  for (const key of keys) {
    if (valueDifferent(left[key], right[key])) return true;
  }
  return false;
}

function valueDifferent(a: unknown, b: unknown): boolean {
  const aEmpty = isEmptyValue(a);
  const bEmpty = isEmptyValue(b);
  if (aEmpty || bEmpty) return aEmpty !== bEmpty;
  if (a instanceof Date || b instanceof Date) {
    return !(a instanceof Date && b instanceof Date && a.getTime() === b.getTime());
  }
  if (typeof a === "object" && typeof b === "object") return deepDifferent(a, b);
  return a !== b;
}

/** The record without its top-level `meta__` fields. */
export function withoutMeta(record: DocRecord): DocRecord {
  const kept: DocRecord = {};
  for (const [key, value] of Object.entries(record)) {
    if (!key.startsWith(META_PREFIX)) kept[key] = value;
  }
  return kept;
}

/** Only the record's top-level `meta__` fields. */
export function metaFields(record: DocRecord): DocRecord {
  const kept: DocRecord = {};
  for (const [key, value] of Object.entries(record)) {
    if (key.startsWith(META_PREFIX)) kept[key] = value;
  }
  return kept;
}

/**
 * Whether data holds unsaved changes against the baseline: none without
 * both; always for a record the server created but never saved (`temp`);
 * otherwise the deep difference without the `meta__` fields.
 */
export function hasUnsavedChanges(data: DocRecord | null, baseline: DocRecord | null): boolean {
  if (data === null || baseline === null) return false;
  if (data.temp === true) return true;
  return deepDifferent(withoutMeta(data), withoutMeta(baseline));
}
