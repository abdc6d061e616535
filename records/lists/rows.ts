// The rows of a record's list: which row is which, and the new list an edit
// makes. A row is known by its `_id`, else by the `_tempId` the client gave it
// when it added the row, else by its position; every change here touches
// exactly the one row it names and hands back a new list in which every other
// row is the same object as before (so a card whose row did not change need
// not draw again). Unsaved rows have no `_id` until the server gives them one
// on save (it drops `_tempId` then).

import { isAllowedPath, writePath } from "../../client/decode/fieldPath.ts";
import { idText, isRecord, listOf, type JsonObject } from "../../client/decode/json.ts";
import type { DifferenceMap } from "../document/rules.ts";

/** A row of a list: its fields by name. */
export type Row = JsonObject;

/** Identifies one row of a list; see `rowKey`. */
export type RowKey = string;

/** A fresh random `_tempId` for a row the client adds. */
export function newTempId(): string {
  const bytes = new Uint8Array(12);
  crypto.getRandomValues(bytes);
  return `tmp-${Array.from(bytes, (byte) => byte.toString(16).padStart(2, "0")).join("")}`;
}

/**
 * A row's identity within its list: its `_id`, else its `_tempId`, else its
 * position. The three kinds never collide (`id:7` is not `pos:7`).
 */
export function rowKey(row: unknown, index: number): RowKey {
  const id = isRecord(row) ? idText(row._id) : null;
  if (id !== null) return `id:${id}`;
  const tempId = isRecord(row) ? idText(row._tempId) : null;
  if (tempId !== null) return `tmp:${tempId}`;
  return `pos:${index}`;
}

/** The record's list at `listKey` as stored; empty when absent or not a list. */
export function listRows(record: unknown, listKey: string): unknown[] {
  return isRecord(record) ? listOf(record[listKey]) : [];
}

function indexOfKey(list: readonly unknown[], key: RowKey): number {
  return list.findIndex((row, index) => rowKey(row, index) === key);
}

/** The list without the one row `key` names (the first, should two share an `_id`); the same list when none does. */
export function removeRow(list: readonly unknown[], key: RowKey): unknown[] {
  const index = indexOfKey(list, key);
  if (index < 0) return [...list];
  return [...list.slice(0, index), ...list.slice(index + 1)];
}

/** The list with the row `key` names replaced by `change(row)`; other rows untouched. */
export function changeRow(
  list: readonly unknown[],
  key: RowKey,
  change: (row: Row) => Row,
): unknown[] {
  const index = indexOfKey(list, key);
  const next = [...list];
  if (index < 0) return next;
  const row = list[index];
  next[index] = change(isRecord(row) ? row : {});
  return next;
}

/**
 * The list with `value` written at the dotted `path` of the row `key` names
 * (nested objects of that row copied on the way), or null when the path is
 * refused: nothing is written then.
 */
export function setRowField(
  list: readonly unknown[],
  key: RowKey,
  path: string,
  value: unknown,
): unknown[] | null {
  const index = indexOfKey(list, key);
  if (index < 0) return [...list];
  const row = list[index];
  const written = writePath(isRecord(row) ? row : {}, path, value);
  if (written === null) return null;
  const next = [...list];
  next[index] = written;
  return next;
}

/** The remove button of a card: flips the row's `inactive` (a removed card comes back on a second press). */
export function toggleRowInactive(list: readonly unknown[], key: RowKey): unknown[] {
  return changeRow(list, key, (row) => ({ ...row, inactive: !row.inactive }));
}

/** A row the client adds, with a fresh `_tempId` (replacing any it had). */
export function withTempId(row: Row): Row {
  return { ...row, _tempId: newTempId() };
}

/** A row added through the item selector or a drop: first in the list, `temp` until saved. */
export function prependTempRow(list: readonly unknown[], row: Row): unknown[] {
  return [{ ...withTempId(row), temp: true }, ...list];
}

/** A row added by the push button: last in the list, not marked `temp`. */
export function appendRow(list: readonly unknown[], row: Row): unknown[] {
  return [...list, withTempId(row)];
}

/**
 * The copy of a dragged row that a transfer drop adds to another record: a
 * new row (no `_id`, a fresh `_tempId`, `temp` true) with every other field
 * kept, also those that point at another record (`crew_staff_id`,
 * `related_id`, a reference object with its own `_id`), so two records never
 * share a row id.
 */
export function transferCopy(row: Row): Row {
  const copy: Row = { ...row, _tempId: newTempId(), temp: true };
  delete copy._id;
  return copy;
}

/**
 * The lists a new record copies from another (a copy made through the
 * header menu): in each named list, every row becomes a new row (no `_id`,
 * a fresh `_tempId`), so the copy never shares row ids with its original.
 * Other fields, and rows that are not objects, stay as they are.
 */
export function withNewRows(document: JsonObject, listKeys: Iterable<string>): JsonObject {
  const result: JsonObject = { ...document };
  for (const key of listKeys) {
    if (!isAllowedPath(key) || !Object.prototype.hasOwnProperty.call(document, key)) continue;
    const list = document[key];
    if (!Array.isArray(list)) continue;
    result[key] = list.map((row: unknown) => {
      if (!isRecord(row)) return row;
      const copy: Row = { ...row, _tempId: newTempId() };
      delete copy._id;
      return copy;
    });
  }
  return result;
}

/** Marks a card takes from outside its row. */
export interface CardState {
  /** The document the card stands for (`card_is_opened_id`) is open. */
  opened?: boolean;
  /** The card is being dragged. */
  dragging?: boolean;
}

/** A card's classes: `lc` and one per mark of its row and state. */
export function cardClasses(row: unknown, state: CardState = {}): string[] {
  const fields = isRecord(row) ? row : {};
  const classes = ["lc"];
  if (fields.inactive) classes.push("lc--removed");
  if (fields.temp) classes.push("lc--temp");
  if (fields._snapshot_removed) classes.push("lc--snapshot-removed");
  if (state.opened) classes.push("lc--opened");
  if (state.dragging) classes.push("lc--dragging");
  return classes;
}

/** A row's entry in a snapshot's difference map: under `listKey[<_id>]`; null for a row without `_id`. */
export function rowStatusPrefix(listKey: string, row: unknown): string | null {
  const id = isRecord(row) ? idText(row._id) : null;
  return id === null ? null : `${listKey}[${id}]`;
}

/** A row's own status (`added`, `removed`, `changed`) in the difference map, or null. */
export function rowStatus(
  differences: DifferenceMap | null | undefined,
  listKey: string,
  row: unknown,
): string | null {
  const prefix = rowStatusPrefix(listKey, row);
  if (!differences || prefix === null) return null;
  return Object.prototype.hasOwnProperty.call(differences, prefix)
    ? (differences[prefix] ?? null)
    : null;
}

/** The statuses of a row's fields: the entries under `listKey[<_id>].`, by field path. */
export function rowFieldStatuses(
  differences: DifferenceMap | null | undefined,
  listKey: string,
  row: unknown,
): DifferenceMap {
  const prefix = rowStatusPrefix(listKey, row);
  const result: DifferenceMap = {};
  if (!differences || prefix === null) return result;
  for (const [path, status] of Object.entries(differences)) {
    if (path.startsWith(`${prefix}.`)) result[path.slice(prefix.length + 1)] = status;
  }
  return result;
}

/** The header's status class: `lc__header--added` for added or changed, `lc__header--removed` for removed. */
export function headerStatusClass(status: string | null | undefined): string | null {
  if (status === "added" || status === "changed") return "lc__header--added";
  if (status === "removed") return "lc__header--removed";
  return null;
}

/**
 * Whether two rows hold the same fields with the same values, compared one
 * level deep (nested objects and lists by identity). A calculation hands
 * back copies of rows it did not change; this tells a card it need not draw.
 */
export function sameRowFields(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (!isRecord(a) || !isRecord(b)) return false;
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((key) => Object.prototype.hasOwnProperty.call(b, key) && a[key] === b[key]);
}
