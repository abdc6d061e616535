/**
 * Differences between two states of a record, for snapshots and pushes.
 *
 * A difference map goes from a field path to `added`, `removed` or `changed`.
 * Paths are dotted; rows of a list of objects with `_id` are addressed as the
 * list key with the row's id in square brackets (`order_lines[ab12]`), and a
 * row's fields by a further dot (`order_lines[ab12].line_quantity`).
 */
export type DiffStatus = "added" | "removed" | "changed";
export type DiffMap = Record<string, DiffStatus>;

type Json = unknown;

/** Bookkeeping that changes on every save and is no difference a user made. */
const IGNORED_TOP_LEVEL: ReadonlySet<string> = new Set([
  "updated_at",
  "updated_by",
  "temp",
  "temp_template",
]);

function isEmpty(value: Json): boolean {
  if (value === undefined || value === null || value === "") return true;
  if (Array.isArray(value)) return value.length === 0;
  return isPlainObject(value) && Object.keys(value).length === 0;
}

function isPlainObject(value: Json): value is Record<string, Json> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function isRowList(value: Json): value is Record<string, Json>[] {
  return (
    Array.isArray(value) &&
    value.every((row) => isPlainObject(row) && typeof row._id === "string" && row._id !== "")
  );
}

/** The difference map of `newer` against `older` (both whole records). */
export function diffRecords(older: Record<string, Json>, newer: Record<string, Json>): DiffMap {
  const out: DiffMap = {};
  const keys = new Set([...Object.keys(older), ...Object.keys(newer)]);
  for (const key of keys) {
    if (IGNORED_TOP_LEVEL.has(key) || key.startsWith("meta__")) continue;
    diffValue(key, older[key], newer[key], out);
  }
  return out;
}

function diffValue(path: string, a: Json, b: Json, out: DiffMap): void {
  const aEmpty = isEmpty(a);
  const bEmpty = isEmpty(b);
  if (aEmpty && bEmpty) return;
  if (aEmpty || bEmpty) {
    // A list that appears or goes wholly still names its rows.
    if (isRowList(a) || isRowList(b)) {
      diffRows(path, isRowList(a) ? a : [], isRowList(b) ? b : [], out);
      out[path] = aEmpty ? "added" : "removed";
      return;
    }
    out[path] = aEmpty ? "added" : "removed";
    return;
  }
  if (isRowList(a) && isRowList(b)) {
    diffRows(path, a, b, out);
    return;
  }
  if (isPlainObject(a) && isPlainObject(b)) {
    const before = Object.keys(out).length;
    for (const key of new Set([...Object.keys(a), ...Object.keys(b)])) {
      diffValue(`${path}.${key}`, a[key], b[key], out);
    }
    if (Object.keys(out).length > before) out[path] = "changed";
    return;
  }
  if (JSON.stringify(a) !== JSON.stringify(b)) out[path] = "changed";
}

function diffRows(
  path: string,
  older: Record<string, Json>[],
  newer: Record<string, Json>[],
  out: DiffMap,
): void {
  const olderById = new Map(older.map((row) => [row._id as string, row]));
  const newerIds = new Set(newer.map((row) => row._id as string));
  for (const row of newer) {
    const id = row._id as string;
    const prev = olderById.get(id);
    const rowPath = `${path}[${id}]`;
    if (prev === undefined) {
      out[rowPath] = "added";
      continue;
    }
    const before = Object.keys(out).length;
    for (const key of new Set([...Object.keys(prev), ...Object.keys(row)])) {
      if (key === "_id") continue;
      diffValue(`${rowPath}.${key}`, prev[key], row[key], out);
    }
    if (Object.keys(out).length > before) out[rowPath] = "changed";
  }
  for (const row of older) {
    const id = row._id as string;
    if (!newerIds.has(id)) out[`${path}[${id}]`] = "removed";
  }
}

/**
 * Tab summaries: for each list with differences in its rows, `added` or
 * `removed` when every row difference is that, else `changed`. Keyed by the
 * list key, which is the value of the tab that shows the list.
 */
export function arraySummaries(diff: DiffMap): DiffMap {
  const byList = new Map<string, Set<DiffStatus>>();
  for (const [path, status] of Object.entries(diff)) {
    const match = /^([^.[]+)\[[^\]]+\]$/.exec(path);
    if (match === null) continue;
    const statuses = byList.get(match[1]!) ?? new Set<DiffStatus>();
    statuses.add(status);
    byList.set(match[1]!, statuses);
  }
  const out: DiffMap = {};
  for (const [list, statuses] of byList) {
    out[list] = statuses.size === 1 ? [...statuses][0]! : "changed";
  }
  return out;
}

/**
 * `newer` with the rows that `older` had and `newer` lacks put back at the end
 * of their lists, marked `_snapshot_removed`, so a snapshot can show them.
 */
export function withRemovedRows(
  older: Record<string, Json>,
  newer: Record<string, Json>,
): Record<string, Json> {
  const out: Record<string, Json> = { ...newer };
  for (const [key, value] of Object.entries(older)) {
    if (!isRowList(value)) continue;
    const current = isRowList(newer[key]) ? (newer[key] as Record<string, Json>[]) : [];
    const ids = new Set(current.map((row) => row._id));
    const gone = value.filter((row) => !ids.has(row._id));
    if (gone.length > 0) {
      out[key] = [...current, ...gone.map((row) => ({ ...row, _snapshot_removed: true }))];
    }
  }
  return out;
}

/**
 * The top-level fields of `newer` that differ from `older` (compared as JSON),
 * with null for fields `newer` no longer has: a patch that turns `older` into
 * `newer`.
 */
export function topLevelPatch(
  older: Record<string, Json>,
  newer: Record<string, Json>,
): Record<string, Json> {
  const patch: Record<string, Json> = {};
  for (const key of new Set([...Object.keys(older), ...Object.keys(newer)])) {
    const next = Object.hasOwn(newer, key) ? newer[key] : null;
    if (JSON.stringify(older[key] ?? null) !== JSON.stringify(next ?? null)) patch[key] = next;
  }
  return patch;
}
