/**
 * Three-way merge of a save that started from an older state of a record.
 *
 * `base` is the stored state the editor started from, `theirs` the state
 * stored now (others saved in between), `mine` the base with the editor's
 * save applied. Each editable field is merged on its own: a field only one
 * side changed takes that side's value; a field both changed to the same
 * value is no conflict; a field both changed to different values is one.
 * Lists of rows with `_id` merge row by row (rows added on either side are
 * kept, a row changed on one side takes that change, a row's fields merge
 * like a record's), and plain objects (an address) merge by key.
 */
import type { StoredRecord } from "../db/records";
import type { EditField } from "./schema";

type Row = Record<string, unknown>;

/** One field both sides changed, with the three values. */
export interface Conflict {
  /**
   * Path of the field, as in snapshot diffs: `order_notes`,
   * `location_address.city`, `order_lines[<row _id>]`,
   * `order_lines[<row _id>].line_quantity`.
   */
  field: string;
  mine: unknown;
  theirs: unknown;
  base: unknown;
}

export type MergeResult =
  /** `changes`: the fields whose merged value differs from `theirs`, to save over it. */
  | { kind: "merged"; changes: Record<string, unknown> }
  | { kind: "conflict"; conflicts: Conflict[] }
  /** Someone else removed (marked inactive) the record, and this save does not. */
  | { kind: "removed" };

/** What the merge needs to know of an entity. */
export interface MergeSchema {
  fields: Readonly<Record<string, EditField>>;
  /** Fields the server computes on save; never merged, always recomputed. */
  computed?: readonly string[];
  /** Per list, row fields the server computes on save. */
  rowComputed?: Readonly<Record<string, readonly string[]>>;
}

export function mergeRecords(
  schema: MergeSchema,
  base: StoredRecord,
  theirs: StoredRecord,
  mine: StoredRecord,
): MergeResult {
  const conflicts: Conflict[] = [];
  const changes: Record<string, unknown> = {};
  const computed = new Set(schema.computed ?? []);

  for (const [name, field] of Object.entries(schema.fields)) {
    if (computed.has(name)) continue;
    // Lists compare as their rows: an absent list is an empty one.
    const value = (record: StoredRecord) =>
      field.kind === "list" ? (rowsOf(record[name]) ?? record[name]) : record[name];
    const [b, t, m] = [value(base), value(theirs), value(mine)];
    let merged: unknown;
    if (same(m, b) || same(m, t)) continue;
    if (same(t, b)) merged = m;
    else if (isRows(b) && isRows(t) && isRows(m)) {
      merged = mergeRows(name, b, t, m, new Set(schema.rowComputed?.[name] ?? []), conflicts);
    } else if (field.kind === "object" && [b, t, m].every(isObjectOrEmpty)) {
      merged = mergeObject(name, objectOf(b), objectOf(t), objectOf(m), new Set(), conflicts);
    } else {
      conflicts.push({ field: name, mine: m ?? null, theirs: t ?? null, base: b ?? null });
      continue;
    }
    if (!same(merged, t)) changes[name] = merged;
  }

  if (removedByOthers(base, theirs, mine) && Object.keys(changes).length + conflicts.length > 0) {
    return { kind: "removed" };
  }
  if (conflicts.length > 0) return { kind: "conflict", conflicts };
  return { kind: "merged", changes };
}

function removedByOthers(base: StoredRecord, theirs: StoredRecord, mine: StoredRecord): boolean {
  return theirs.inactive === true && base.inactive !== true && mine.inactive !== true;
}

/**
 * Merges the keys of three objects one by one (values whole), into a copy of
 * `theirs`. Keys in `skip` keep `theirs`' value. Conflicts are recorded under
 * `path.key`.
 */
function mergeObject(
  path: string,
  base: Row,
  theirs: Row,
  mine: Row,
  skip: ReadonlySet<string>,
  conflicts: Conflict[],
): Row {
  const out: Row = { ...theirs };
  for (const key of new Set([...Object.keys(base), ...Object.keys(theirs), ...Object.keys(mine)])) {
    if (skip.has(key)) continue;
    const [b, t, m] = [base[key], theirs[key], mine[key]];
    if (same(m, b) || same(m, t)) continue;
    if (same(t, b)) {
      if (m === undefined) delete out[key];
      else out[key] = m;
    } else {
      conflicts.push({
        field: `${path}.${key}`,
        mine: m ?? null,
        theirs: t ?? null,
        base: b ?? null,
      });
    }
  }
  return out;
}

/**
 * Merges three versions of a list of rows by row `_id`. Rows only one side
 * added are kept; a row one side removed goes unless the other side changed
 * it (a conflict); rows on every side merge field by field. The order is the
 * order of the side that reordered the rows they share (theirs when neither
 * did), with the other side's new rows put after the row they followed there
 * (and after rows the leading side added right there).
 */
function mergeRows(
  path: string,
  base: Row[],
  theirs: Row[],
  mine: Row[],
  computed: ReadonlySet<string>,
  conflicts: Conflict[],
): Row[] {
  const [b, t, m] = [byId(base), byId(theirs), byId(mine)];
  const skip = new Set(["_id", ...computed]);
  const merged = new Map<string, Row>();
  const before = conflicts.length;
  for (const id of new Set([...t.keys(), ...m.keys(), ...b.keys()])) {
    const [bRow, tRow, mRow] = [b.get(id), t.get(id), m.get(id)];
    const rowPath = `${path}[${id}]`;
    if (tRow !== undefined && mRow !== undefined) {
      merged.set(id, mergeObject(rowPath, bRow ?? {}, tRow, mRow, skip, conflicts));
    } else if (bRow === undefined) {
      // Added on one side only.
      merged.set(id, (tRow ?? mRow)!);
    } else if (tRow !== undefined || mRow !== undefined) {
      // Removed on one side: fine unless the other side changed the row.
      const kept = (tRow ?? mRow)!;
      if (!sameRow(kept, bRow, skip)) {
        conflicts.push({
          field: rowPath,
          mine: mRow ?? null,
          theirs: tRow ?? null,
          base: bRow,
        });
      }
    }
  }
  if (conflicts.length > before) return theirs;

  const shared = (rows: Row[]) =>
    rows.map(idOf).filter((id) => b.has(id) && t.has(id) && m.has(id) && merged.has(id));
  const [baseOrder, theirOrder, myOrder] = [shared(base), shared(theirs), shared(mine)];
  let lead: Row[];
  let other: Row[];
  if (same(myOrder, baseOrder) || same(myOrder, theirOrder)) [lead, other] = [theirs, mine];
  else if (same(theirOrder, baseOrder)) [lead, other] = [mine, theirs];
  else {
    conflicts.push({ field: path, mine, theirs, base });
    return theirs;
  }

  const ids = lead.map(idOf).filter((id) => merged.has(id));
  const otherIds = new Set(other.map(idOf));
  const leadAdded = new Set(ids.filter((id) => !b.has(id) && !otherIds.has(id)));
  other.forEach((row, index) => {
    const id = idOf(row);
    if (!merged.has(id) || ids.includes(id)) return;
    // After the nearest earlier row of its own side that is already placed,
    // and after the rows the leading side added there (they were saved first).
    let at = 0;
    for (let i = index - 1; i >= 0; i--) {
      const found = ids.indexOf(idOf(other[i]!));
      if (found >= 0) {
        at = found + 1;
        break;
      }
    }
    while (at < ids.length && leadAdded.has(ids[at]!)) at++;
    ids.splice(at, 0, id);
  });
  return ids.map((id) => merged.get(id)!);
}

function sameRow(a: Row, b: Row, skip: ReadonlySet<string>): boolean {
  const strip = (row: Row) =>
    Object.fromEntries(Object.entries(row).filter(([key]) => !skip.has(key)));
  return same(strip(a), strip(b));
}

/** A list field's rows; absent or null counts as no rows. Undefined when it is no list of rows. */
function rowsOf(value: unknown): Row[] | undefined {
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value)) return undefined;
  return value.every((row) => isPlainObject(row) && typeof row._id === "string")
    ? (value as Row[])
    : undefined;
}

function isRows(value: unknown): value is Row[] {
  return Array.isArray(value) && rowsOf(value) !== undefined;
}

function byId(rows: Row[]): Map<string, Row> {
  return new Map(rows.map((row) => [idOf(row), row]));
}

function idOf(row: Row): string {
  return row._id as string;
}

function isPlainObject(value: unknown): value is Row {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function isObjectOrEmpty(value: unknown): boolean {
  return value === undefined || value === null || isPlainObject(value);
}

function objectOf(value: unknown): Row {
  return isPlainObject(value) ? value : {};
}

/** Equal as JSON, whatever the order of keys; an absent value equals null. */
export function same(a: unknown, b: unknown): boolean {
  return canonical(a) === canonical(b);
}

function canonical(value: unknown): string {
  return JSON.stringify(value ?? null, (_key, v: unknown) =>
    isPlainObject(v)
      ? Object.fromEntries(
          Object.keys(v)
            .sort()
            .map((k) => [k, v[k] ?? null]),
        )
      : v,
  );
}
