// Bringing a newer server copy of a record under the user's unsaved edits:
// the three-way merge of the baseline the edits started from, the edited
// record and the server's copy, field by field, and the paths that name a
// field in a conflict (`order_notes`, `location_address.city`,
// `order_lines[<row _id>]`, `order_lines[<row _id>].line_quantity`), the
// same paths the server's conflict answer uses.

import { deepDifferent, META_PREFIX } from "./difference.ts";
import type { DocRecord } from "./types.ts";

/** A field both the user and someone else changed, to different values. */
export interface FieldConflict {
  /** The field's path. */
  field: string;
  /** The user's value. */
  mine: unknown;
  /** The server's value now. */
  theirs: unknown;
  /** The value both started from. */
  base: unknown;
}

export interface MergeResult {
  /** The server's copy with the user's changes on it; a conflicting field holds the user's value. */
  merged: DocRecord;
  conflicts: FieldConflict[];
}

type Row = Record<string, unknown>;

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function rowId(value: unknown): string | null {
  if (!isPlainObject(value)) return null;
  const id = value._id;
  return typeof id === "string" && id !== "" ? id : typeof id === "number" ? String(id) : null;
}

/** A list whose every item is an object with an `_id`: merged row by row. */
function isRowList(value: unknown): value is Row[] {
  return Array.isArray(value) && value.every((item) => rowId(item) !== null);
}

function byId(rows: Row[]): Map<string, Row> {
  return new Map(rows.map((row) => [rowId(row) ?? "", row]));
}

function mergeValue(
  base: unknown,
  mine: unknown,
  theirs: unknown,
  path: string,
  conflicts: FieldConflict[],
): unknown {
  if (!deepDifferent(mine, base)) return theirs;
  if (!deepDifferent(theirs, base)) return mine;
  if (!deepDifferent(mine, theirs)) return mine;
  if (isPlainObject(mine) && isPlainObject(theirs) && (base == null || isPlainObject(base))) {
    const from = base ?? {};
    const merged: Record<string, unknown> = {};
    for (const key of new Set([...Object.keys(theirs), ...Object.keys(mine)])) {
      const value = mergeValue(from[key], mine[key], theirs[key], `${path}.${key}`, conflicts);
      if (value !== undefined) merged[key] = value;
    }
    return merged;
  }
  if (isRowList(mine) && isRowList(theirs) && (base == null || isRowList(base))) {
    return mergeRows(base ?? [], mine, theirs, path, conflicts);
  }
  conflicts.push({ field: path, mine: mine ?? null, theirs: theirs ?? null, base: base ?? null });
  return mine;
}

/**
 * Rows merge by `_id`: the server's order, rows the user added placed after
 * the row before them in the user's list; a row removed on one side goes
 * unless the other side changed it; a row on both sides merges by field.
 */
function mergeRows(
  base: Row[],
  mine: Row[],
  theirs: Row[],
  path: string,
  conflicts: FieldConflict[],
): Row[] {
  const baseRows = byId(base);
  const mineRows = byId(mine);
  const result: Row[] = [];
  for (const row of theirs) {
    const id = rowId(row) ?? "";
    const was = baseRows.get(id);
    const own = mineRows.get(id);
    if (own === undefined) {
      // Removed by the user: kept only when someone else changed it meanwhile.
      if (was === undefined || deepDifferent(row, was)) result.push(row);
      continue;
    }
    result.push(mergeValue(was ?? {}, own, row, `${path}[${id}]`, conflicts) as Row);
  }
  const theirIds = new Set(theirs.map((row) => rowId(row)));
  mine.forEach((row, index) => {
    const id = rowId(row) ?? "";
    if (theirIds.has(id)) return;
    const was = baseRows.get(id);
    // Removed by someone else: kept only when the user changed it.
    if (was !== undefined && !deepDifferent(row, was)) return;
    const before = index === 0 ? null : rowId(mine[index - 1]);
    const at = before === null ? -1 : result.findIndex((kept) => rowId(kept) === before);
    result.splice(at + 1, 0, row);
  });
  return result;
}

/**
 * Merges `theirs` (the server's copy) with the user's `mine`, both grown from
 * `base`. Fields only the user changed keep the user's value, every other
 * field takes the server's; a field both changed to different values is a
 * conflict and keeps the user's value. The user's `meta__` fields are kept.
 */
export function mergeRecords(base: DocRecord, mine: DocRecord, theirs: DocRecord): MergeResult {
  const conflicts: FieldConflict[] = [];
  const merged: DocRecord = {};
  for (const key of new Set([...Object.keys(theirs), ...Object.keys(mine)])) {
    const value = key.startsWith(META_PREFIX)
      ? mine[key]
      : mergeValue(base[key], mine[key], theirs[key], key, conflicts);
    if (value !== undefined) merged[key] = value;
  }
  return { merged, conflicts };
}

type Step = { key: string } | { row: string };

function stepsOf(path: string): Step[] {
  const steps: Step[] = [];
  for (const match of path.matchAll(/([^.[\]]+)|\[([^\]]*)\]/g)) {
    if (match[2] !== undefined) steps.push({ row: match[2] });
    else if (match[1] !== undefined) steps.push({ key: match[1] });
  }
  return steps;
}

/** The value at a field path; undefined where the path leads nowhere. */
export function valueAtFieldPath(record: unknown, path: string): unknown {
  let current: unknown = record;
  for (const step of stepsOf(path)) {
    if ("row" in step) {
      current = Array.isArray(current)
        ? (current as unknown[]).find((item) => rowId(item) === step.row)
        : undefined;
    } else {
      current = isPlainObject(current) ? current[step.key] : undefined;
    }
  }
  return current;
}

/**
 * A copy of `record` with `value` at the field path. At a row step the row is
 * found by `_id`: a null value there removes the row, a missing row is
 * added at the end of its list.
 */
export function setAtFieldPath(record: DocRecord, path: string, value: unknown): DocRecord {
  const steps = stepsOf(path);
  const write = (container: unknown, index: number): unknown => {
    const step = steps[index];
    if (step === undefined) return value;
    const last = index === steps.length - 1;
    if ("row" in step) {
      const rows = Array.isArray(container) ? [...(container as unknown[])] : [];
      const at = rows.findIndex((item) => rowId(item) === step.row);
      if (last && value == null) {
        if (at >= 0) rows.splice(at, 1);
        return rows;
      }
      const next = write(at >= 0 ? rows[at] : undefined, index + 1);
      if (at >= 0) rows[at] = next;
      else rows.push(next);
      return rows;
    }
    const copy = isPlainObject(container) ? { ...container } : {};
    copy[step.key] = write(copy[step.key], index + 1);
    return copy;
  };
  return write(record, 0) as DocRecord;
}

/** Whether the conflict's field lies at or under `key`, or `key` lies under it. */
export function conflictConcerns(field: string, key: string): boolean {
  if (field === key) return true;
  const under = (inner: string, outer: string) =>
    inner.startsWith(`${outer}.`) || inner.startsWith(`${outer}[`);
  return under(field, key) || under(key, field);
}
