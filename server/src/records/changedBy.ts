/**
 * Who made the other side of a conflict: the author of the last save that
 * changed a field since the state an editor started from.
 */
import type { StoredRecord } from "../db/records";
import { same } from "./merge";

type Row = Record<string, unknown>;

/**
 * The value at a conflict path (`order_notes`, `location_address.city`,
 * `order_lines[<row _id>]`, `order_lines[<row _id>].line_quantity`) in
 * `record`; undefined when the record has no such field or row.
 */
export function valueAt(record: StoredRecord, path: string): unknown {
  const name = /^[^.[]+/.exec(path)?.[0] ?? path;
  let value: unknown = record[name];
  let rest = path.slice(name.length);
  if (rest.startsWith("[")) {
    // Row ids are matched against the rows held rather than parsed out of the
    // path, so an id may hold any character; the longest match wins.
    const row = (Array.isArray(value) ? (value as unknown[]) : [])
      .filter(isRow)
      .filter((r) => rest.startsWith(`[${r._id as string}]`))
      .sort((a, b) => (b._id as string).length - (a._id as string).length)[0];
    if (row === undefined) return undefined;
    value = row;
    rest = rest.slice((row._id as string).length + 2);
  }
  if (rest === "") return value;
  if (!rest.startsWith(".") || !isPlainObject(value)) return undefined;
  // Below a row or an object, keys are whole (their values merge as one).
  return value[rest.slice(1)];
}

/**
 * The id of the user (`updated_by`) whose save last changed the value at
 * `path` along `states`, the kept states of a record oldest first, each
 * after the first made by a save. When `first` is `"base"`, the first state
 * is the one the editor started from; when `"later"`, that state is not kept
 * and the first is a later one, so a value no later save changed was
 * changed by the save that made the first state. Undefined when nobody
 * changed it or the state does not say who saved it.
 */
export function lastChangedBy(
  states: readonly StoredRecord[],
  path: string,
  first: "base" | "later",
): string | undefined {
  for (let i = states.length - 1; i > 0; i--) {
    if (!same(valueAt(states[i]!, path), valueAt(states[i - 1]!, path))) {
      return authorOf(states[i]!);
    }
  }
  return first === "later" && states.length > 0 ? authorOf(states[0]!) : undefined;
}

function authorOf(state: StoredRecord): string | undefined {
  return typeof state.updated_by === "string" && state.updated_by !== ""
    ? state.updated_by
    : undefined;
}

function isPlainObject(value: unknown): value is Row {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function isRow(value: unknown): value is Row {
  return isPlainObject(value) && typeof value._id === "string";
}
