// Restoring from a snapshot: which fields and list rows of the record a
// snapshot shows differ from the live record, and the patch that brings one
// of them (or all) back into the live record as an unsaved edit. Each patch
// is made against the live record as it is at that moment, so whatever
// changed there meanwhile and is not restored stays.

import { asRecord, nonEmptyString, recordsOf } from "../../client/decode/json.ts";
import { readPath, writePath } from "../../client/decode/fieldPath.ts";
import { deepDifferent } from "../../records/index.ts";

type Rec = Record<string, unknown>;

/** Rows the snapshot answer puts back to show their removal; they are not in that state. */
export const REMOVED_ROW_MARK = "_snapshot_removed";

export type Difference =
  | { kind: "field"; key: string }
  | { kind: "row"; list: string; rowId: string; change: "removed" | "changed" };

/**
 * The field and list keys of a layout's sections that the user may edit, in
 * layout order, each once. Read-only sections (calculated totals, trails)
 * are left out: their values follow from the others.
 */
export function restorableKeys(boxConfig: unknown): string[] {
  const schema = asRecord(asRecord(boxConfig)?.workspaceSchema);
  const keys: string[] = [];
  for (const section of recordsOf(schema?.sections)) {
    const type = section.section_type;
    if (type === "section_tabs" || type === "section_break") continue;
    if (section.section_readonly === true) continue;
    const key = nonEmptyString(
      type === "tab_fragment" ? section.section_list_key : section.section_key,
    );
    if (key !== undefined && !keys.includes(key)) keys.push(key);
  }
  return keys;
}

function idOf(row: unknown): string | null {
  const id = asRecord(row)?._id;
  return typeof id === "string" || typeof id === "number" ? String(id) : null;
}

function isRemovedRow(row: unknown): boolean {
  return asRecord(row)?.[REMOVED_ROW_MARK] === true;
}

/** A list whose every row is an object with an id: rows are compared one by one. */
function rowList(value: unknown): Rec[] | null {
  if (!Array.isArray(value)) return null;
  const rows = value as unknown[];
  return rows.every((row) => idOf(row) !== null) ? (rows as Rec[]) : null;
}

/** The value at `key` in the state the snapshot holds (rows it marks removed left out). */
export function snapshotValue(snapshot: Rec, key: string): unknown {
  const value = readPath(snapshot, key);
  if (!Array.isArray(value)) return value;
  return (value as unknown[]).filter((row) => !isRemovedRow(row));
}

function rowOf(list: unknown, rowId: string): Rec | undefined {
  return (rowList(list) ?? []).find((row) => idOf(row) === rowId);
}

/** What differs at one key: the field as a whole, or its rows one by one. */
export function differencesAt(snapshot: Rec, live: Rec, key: string): Difference[] {
  const then = snapshotValue(snapshot, key);
  const now = readPath(live, key);
  const rows = rowList(then);
  if (rows === null || (now !== undefined && now !== null && rowList(now) === null)) {
    return deepDifferent(then, now) ? [{ kind: "field", key }] : [];
  }
  return rows.flatMap((row): Difference[] => {
    const rowId = idOf(row) ?? "";
    const current = rowOf(now, rowId);
    if (current === undefined) return [{ kind: "row", list: key, rowId, change: "removed" }];
    return deepDifferent(row, current)
      ? [{ kind: "row", list: key, rowId, change: "changed" }]
      : [];
  });
}

/** Every difference at the given keys, in their order. */
export function differencesOf(snapshot: Rec, live: Rec, keys: readonly string[]): Difference[] {
  return keys.flatMap((key) => differencesAt(snapshot, live, key));
}

function copy<T>(value: T): T {
  return value === undefined ? value : (JSON.parse(JSON.stringify(value)) as T);
}

/**
 * The live list with the snapshot's row put back: in place of the live row
 * with its id, else after the nearest row before it in the snapshot that the
 * live list still has (at the front when there is none).
 */
function listWithRow(live: unknown, snapshotRows: readonly Rec[], rowId: string): Rec[] {
  const rows = [...(rowList(live) ?? [])];
  const index = snapshotRows.findIndex((row) => idOf(row) === rowId);
  const restored = copy(snapshotRows[index]);
  if (restored === undefined) return rows;
  const at = rows.findIndex((row) => idOf(row) === rowId);
  if (at >= 0) {
    rows[at] = restored;
    return rows;
  }
  for (let before = index - 1; before >= 0; before -= 1) {
    const beforeId = idOf(snapshotRows[before]);
    const found = rows.findIndex((row) => idOf(row) === beforeId);
    if (found >= 0) {
      rows.splice(found + 1, 0, restored);
      return rows;
    }
  }
  rows.unshift(restored);
  return rows;
}

/** The top-level field a path lies under. */
function topOf(path: string): string {
  return path.split(".")[0] ?? path;
}

/** The live record with one difference restored from the snapshot. */
export function restored(live: Rec, snapshot: Rec, difference: Difference): Rec {
  const key = difference.kind === "field" ? difference.key : difference.list;
  let value: unknown;
  if (difference.kind === "field") {
    value = copy(snapshotValue(snapshot, key)) ?? null;
  } else {
    const rows = rowList(snapshotValue(snapshot, key)) ?? [];
    value = listWithRow(readPath(live, key), rows, difference.rowId);
  }
  return writePath(live, key, value) ?? live;
}

/**
 * The patch (top-level fields) that restores the differences into the live
 * record, one after the other; empty when there is nothing to restore.
 */
export function restorePatch(live: Rec, snapshot: Rec, differences: readonly Difference[]): Rec {
  let current = live;
  const touched = new Set<string>();
  for (const difference of differences) {
    current = restored(current, snapshot, difference);
    touched.add(topOf(difference.kind === "field" ? difference.key : difference.list));
  }
  const patch: Rec = {};
  for (const key of touched) patch[key] = current[key] ?? null;
  return patch;
}
