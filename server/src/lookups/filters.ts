import type { EntityName } from "../db/entities";
import { isIsoDate } from "../http/fields";
import { QueryError, type RecordFilter, type RecordQuery, type RecordStore } from "../db/records";
import { refSummary } from "../records/present";
import { LOOKUPS, type FilterDefinition } from "./config";

/** A lookup's filter document: values by filter key, plus the chosen sort. */
export type FilterDoc = Record<string, unknown>;

export const SORT_KEY = "lookup_sort_key";
export const SORT_DIRECTION = "lookup_sort_direction";

function isEmptyValue(value: unknown): boolean {
  if (value === undefined || value === null || value === "") return true;
  if (Array.isArray(value)) return value.length === 0;
  if (typeof value === "object") return Object.keys(value).length === 0;
  return false;
}

/**
 * Checks a filter document sent by a client against the entity's filter and
 * sort definitions and returns it in stored form: empty values dropped, a
 * switched-off toggle dropped, references reduced to the current summary of
 * the record, the sort direction kept only with a sort key (descending when
 * not given).
 * Fails with QueryError naming the first unknown key or unusable value.
 */
export function normaliseFilter(
  records: RecordStore,
  entity: EntityName,
  sent: Record<string, unknown>,
): FilterDoc {
  const config = LOOKUPS[entity];
  const out: FilterDoc = {};
  for (const [key, value] of Object.entries(sent)) {
    if (key === SORT_KEY || key === SORT_DIRECTION) continue;
    const def = config.filters.find((f) => f.key === key);
    if (def === undefined) throw new QueryError(`Unknown filter of ${entity}: ${key}`);
    if (isEmptyValue(value)) continue;
    const stored = normaliseValue(records, def, value);
    if (stored !== undefined) out[key] = stored;
  }

  const sortKey = sent[SORT_KEY];
  if (!isEmptyValue(sortKey)) {
    if (typeof sortKey !== "string" || !config.sortings.some((s) => s.sort_key === sortKey)) {
      throw new QueryError(`Unknown sort of ${entity}: ${String(sortKey)}`);
    }
    const direction = sent[SORT_DIRECTION] ?? -1;
    if (direction !== 1 && direction !== -1) {
      throw new QueryError(`${SORT_DIRECTION} must be 1 or -1`);
    }
    out[SORT_KEY] = sortKey;
    out[SORT_DIRECTION] = direction;
  }
  return out;
}

function normaliseValue(records: RecordStore, def: FilterDefinition, value: unknown): unknown {
  const bad = (what: string) => new QueryError(`Filter ${def.key} takes ${what}`);
  switch (def.match) {
    case "contains":
      if (typeof value === "number") return String(value);
      if (typeof value !== "string") throw bad("text");
      return value.trim() === "" ? undefined : value;
    case "eq":
      if (typeof value !== "string") throw bad("one option value");
      return value;
    case "on":
      if (value === true || value === "true") return true;
      if (value === false || value === "false") return undefined;
      throw bad("true or false");
    case "ref": {
      const id = typeof value === "object" ? (value as { _id?: unknown })._id : value;
      if (typeof id !== "string" || id === "") throw bad("a record");
      const summary = refSummary(records, def.entity!, id);
      if (summary === undefined)
        throw new QueryError(`Filter ${def.key} names no ${def.entity} record: ${id}`);
      return summary;
    }
    case "range": {
      if (typeof value !== "object" || value === null || Array.isArray(value)) {
        throw bad("a date range { from, to }");
      }
      const { from, to } = value as { from?: unknown; to?: unknown };
      const check = (end: unknown, name: string): string | null => {
        if (end === undefined || end === null || end === "") return null;
        if (typeof end !== "string" || !isIsoDate(end)) {
          throw bad(`an ISO date (YYYY-MM-DD) or date-time with its zone as ${name}`);
        }
        return end;
      };
      const range = { from: check(from, "from"), to: check(to, "to") };
      return range.from === null && range.to === null ? undefined : range;
    }
  }
}

/** End of the day named by a date-only text, so "to" includes that day. */
function rangeEnd(to: string): string {
  return /^\d{4}-\d{2}-\d{2}$/.test(to) ? `${to}T23:59:59.999Z` : new Date(to).toISOString();
}

function rangeStart(from: string): string {
  return /^\d{4}-\d{2}-\d{2}$/.test(from) ? `${from}T00:00:00.000Z` : new Date(from).toISOString();
}

/**
 * The record query of a stored filter document. Records marked inactive are
 * shown only by the filter that asks for them, and only then.
 */
export function filterQuery(entity: EntityName, filter: FilterDoc): Omit<RecordQuery, "limit"> {
  const config = LOOKUPS[entity];
  const filters: RecordFilter[] = [];
  let inactiveAsked = false;
  for (const def of config.filters) {
    const value = filter[def.key];
    if (value === undefined) continue;
    switch (def.match) {
      case "contains":
        filters.push({ field: def.field, op: "contains", value: value as string });
        break;
      case "eq":
        filters.push({ field: def.field, op: "eq", value: value as string });
        break;
      case "ref":
        filters.push({ field: def.field, op: "eq", value: (value as { _id: string })._id });
        break;
      case "on":
        if (def.field === "inactive") inactiveAsked = true;
        filters.push({ field: def.field, op: "eq", value: true });
        break;
      case "range": {
        const { from, to } = value as { from: string | null; to: string | null };
        if (from !== null) filters.push({ field: def.field, op: "gte", value: rangeStart(from) });
        if (to !== null) filters.push({ field: def.field, op: "lte", value: rangeEnd(to) });
        break;
      }
    }
  }
  if (!inactiveAsked) filters.push({ field: "inactive", op: "eq", value: false });

  const sortKey = filter[SORT_KEY];
  const sortDef = config.sortings.find((s) => s.sort_key === sortKey);
  return {
    filters,
    sort:
      sortDef === undefined
        ? config.defaultSort
        : { field: sortDef.field, direction: filter[SORT_DIRECTION] === 1 ? 1 : -1 },
  };
}
