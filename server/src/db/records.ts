import type { Statement } from "better-sqlite3";
import type { Db } from "./database";
import { ENTITIES, fieldKind, isEntityName, type EntityName, type FieldKind } from "./entities";

/** A business record as stored: any JSON object with a text `_id`. */
export interface StoredRecord {
  _id: string;
  [field: string]: unknown;
}

/**
 * Told of every record stored: its entity, the record as stored, and the
 * title it had before (undefined for a new record).
 */
export type RecordWriteListener = (
  entity: EntityName,
  record: StoredRecord,
  previousTitle: string | undefined,
) => void;

export type FilterValue = string | number | boolean;

/**
 * One condition of a query:
 * - `eq`: the field equals the value;
 * - `contains`: the field's text contains the value, ignoring case;
 * - `gte` / `lte`: the field is at least / at most the value (numbers, dates).
 */
export interface RecordFilter {
  field: string;
  op: "eq" | "contains" | "gte" | "lte";
  value: FilterValue;
}

export interface RecordQuery {
  filters?: readonly RecordFilter[];
  sort?: { field: string; direction: 1 | -1 };
  /** Page size; 1 to MAX_PAGE_SIZE. */
  limit: number;
  offset?: number;
  /** Also match records created but never saved (`temp`); they are left out by default. */
  includeTemp?: boolean;
}

export interface RecordPage {
  rows: StoredRecord[];
  /** Number of records matching the filters, over all pages. */
  total: number;
}

export const MAX_PAGE_SIZE = 500;

/** A query that names an unknown entity or field, or carries an unusable value. */
export class QueryError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "QueryError";
  }
}

/**
 * Records of every entity, kept as JSON in one table.
 * Field names reach SQL only as bound JSON paths, and only after they have
 * been checked against the entity's declared fields; values are always bound.
 */
export class RecordStore {
  private listener: RecordWriteListener | undefined;
  /** Statements of the hottest paths (seeding writes thousands), compiled once. */
  private readonly statements = new Map<string, Statement>();

  constructor(private readonly db: Db) {}

  private statement(sql: string): Statement {
    let statement = this.statements.get(sql);
    if (statement === undefined) {
      statement = this.db.prepare(sql);
      this.statements.set(sql, statement);
    }
    return statement;
  }

  /**
   * Calls `listener` for every record stored from now on, right after the
   * write and within the same transaction (the search index keeps its
   * entries this way). One listener; a second replaces the first.
   */
  onWrite(listener: RecordWriteListener): void {
    this.listener = listener;
  }

  /** Stores a new record. Fails when a record with the same `_id` exists. */
  insert(entity: EntityName, record: StoredRecord, now: string): void {
    this.inTransaction(() => {
      this.statement(
        "INSERT INTO records (entity, id, body, created_at, updated_at) VALUES (?, ?, ?, ?, ?)",
      ).run(entity, record._id, JSON.stringify(record), now, now);
      this.listener?.(entity, record, undefined);
    });
  }

  /** Replaces a stored record whole. Returns false when there is none with that id. */
  replace(entity: EntityName, record: StoredRecord, now: string): boolean {
    return this.inTransaction(() => {
      const before = this.db
        .prepare(
          "SELECT json_extract(body, '$.document_title') AS title FROM records WHERE entity = ? AND id = ?",
        )
        .get(entity, record._id) as { title: unknown } | undefined;
      if (before === undefined) return false;
      this.db
        .prepare("UPDATE records SET body = ?, updated_at = ? WHERE entity = ? AND id = ?")
        .run(JSON.stringify(record), now, entity, record._id);
      this.listener?.(entity, record, String(before.title ?? ""));
      return true;
    });
  }

  /** Runs `work` in a transaction of its own, or in the caller's when one is open. */
  private inTransaction<T>(work: () => T): T {
    return this.db.inTransaction ? work() : this.db.transaction(work)();
  }

  /** Number of saved records that are flagged and not marked inactive. */
  countFlagged(): number {
    const row = this.db
      .prepare(
        `SELECT COUNT(*) AS n FROM records
          WHERE json_extract(body, '$.document_flagged') = 1
            AND coalesce(json_extract(body, '$.temp'), 0) = 0
            AND coalesce(json_extract(body, '$.inactive'), 0) = 0`,
      )
      .get() as { n: number };
    return row.n;
  }

  /** The record with `id` whatever its entity, with that entity. */
  locate(id: string): { entity: EntityName; record: StoredRecord } | undefined {
    const row = this.db.prepare("SELECT entity, body FROM records WHERE id = ?").get(id) as
      { entity: string; body: string } | undefined;
    if (row === undefined || !isEntityName(row.entity)) return undefined;
    return { entity: row.entity, record: JSON.parse(row.body) as StoredRecord };
  }

  /**
   * The next free document number of `entity`: `prefix` followed by one more
   * than the highest number already used with that prefix.
   */
  nextNumber(entity: EntityName, prefix: string): string {
    const row = this.db
      .prepare(
        `SELECT MAX(CAST(substr(json_extract(body, '$.document_number'), ?) AS INTEGER)) AS n
           FROM records
          WHERE entity = ? AND substr(json_extract(body, '$.document_number'), 1, ?) = ?`,
      )
      .get(prefix.length + 1, entity, prefix.length, prefix) as { n: number | null };
    return `${prefix}${(row.n ?? 1000) + 1}`;
  }

  /** A never-saved record of `entity` created by `userId` from exactly `template`, if any. */
  findTemp(entity: EntityName, userId: string, template: string): StoredRecord | undefined {
    const row = this.db
      .prepare(
        `SELECT body FROM records
          WHERE entity = ? AND json_extract(body, '$.temp') = 1
            AND json_extract(body, '$.created_by') = ?
            AND json_extract(body, '$.temp_template') = ?
          ORDER BY created_at DESC LIMIT 1`,
      )
      .get(entity, userId, template) as { body: string } | undefined;
    return row === undefined ? undefined : (JSON.parse(row.body) as StoredRecord);
  }

  get(entity: EntityName, id: string): StoredRecord | undefined {
    const row = this.statement("SELECT body FROM records WHERE entity = ? AND id = ?").get(
      entity,
      id,
    ) as { body: string } | undefined;
    return row === undefined ? undefined : (JSON.parse(row.body) as StoredRecord);
  }

  count(entity?: EntityName): number {
    const row = (
      entity === undefined
        ? this.db.prepare("SELECT COUNT(*) AS n FROM records").get()
        : this.db.prepare("SELECT COUNT(*) AS n FROM records WHERE entity = ?").get(entity)
    ) as { n: number };
    return row.n;
  }

  /**
   * One page of the records of `entity` that match every filter, in the
   * requested order (ties, and queries without a sort, go by id so paging is
   * stable), with the total number of matches.
   * Fails with QueryError for an unknown entity or field, a bad page size, or
   * a value that does not fit the field's kind.
   */
  find(entity: string, query: RecordQuery): RecordPage {
    if (!isEntityName(entity)) throw new QueryError(`Unknown entity: ${entity}`);
    const offset = query.offset ?? 0;
    if (!Number.isInteger(query.limit) || query.limit < 1 || query.limit > MAX_PAGE_SIZE) {
      throw new QueryError(`Page size must be a whole number from 1 to ${MAX_PAGE_SIZE}`);
    }
    if (!Number.isInteger(offset) || offset < 0) {
      throw new QueryError("Page offset must be a whole number of at least 0");
    }

    const where: string[] = ["entity = ?"];
    const params: unknown[] = [entity];
    if (query.includeTemp !== true) {
      where.push("coalesce(json_extract(body, '$.temp'), 0) = 0");
    }
    for (const filter of query.filters ?? []) {
      const kind = requireField(entity, filter.field);
      const value = bindable(kind, filter);
      const column = "json_extract(body, ?)";
      params.push(jsonPath(filter.field));
      switch (filter.op) {
        case "eq":
          where.push(`${column} = ?`);
          break;
        case "contains":
          where.push(`instr(lower(${column}), lower(?)) > 0`);
          break;
        case "gte":
          where.push(`${column} >= ?`);
          break;
        case "lte":
          where.push(`${column} <= ?`);
          break;
        default:
          throw new QueryError(`Unknown filter operation: ${String((filter as RecordFilter).op)}`);
      }
      params.push(value);
    }

    const whereSql = where.join(" AND ");
    const total = (
      this.db.prepare(`SELECT COUNT(*) AS n FROM records WHERE ${whereSql}`).get(...params) as {
        n: number;
      }
    ).n;

    let orderSql = "id ASC";
    const orderParams: unknown[] = [];
    if (query.sort !== undefined) {
      requireField(entity, query.sort.field);
      const direction = query.sort.direction === -1 ? "DESC" : "ASC";
      orderSql = `json_extract(body, ?) ${direction}, id ASC`;
      orderParams.push(jsonPath(query.sort.field));
    }

    const rows = this.db
      .prepare(`SELECT body FROM records WHERE ${whereSql} ORDER BY ${orderSql} LIMIT ? OFFSET ?`)
      .all(...params, ...orderParams, query.limit, offset) as { body: string }[];
    return { rows: rows.map((row) => JSON.parse(row.body) as StoredRecord), total };
  }
}

function requireField(entity: EntityName, field: string): FieldKind {
  const kind = fieldKind(entity, field);
  if (kind === undefined) {
    throw new QueryError(`Unknown field of ${entity}: ${field}`);
  }
  return kind;
}

/** `location_address.city` -> `$.location_address.city`; declared names only. */
function jsonPath(field: string): string {
  return `$.${field}`;
}

/** The filter's value as SQLite stores it in JSON (booleans are 1 and 0). */
function bindable(kind: FieldKind, filter: RecordFilter): string | number {
  const { value, op } = filter;
  if (op === "contains" && typeof value !== "string") {
    throw new QueryError(`Filter on ${filter.field} needs text to search for`);
  }
  switch (kind) {
    case "boolean":
      if (typeof value !== "boolean")
        throw new QueryError(`Field ${filter.field} takes true or false`);
      return value ? 1 : 0;
    case "number":
      if (typeof value !== "number" || !Number.isFinite(value)) {
        throw new QueryError(`Field ${filter.field} takes a number`);
      }
      return value;
    default:
      if (typeof value !== "string") throw new QueryError(`Field ${filter.field} takes text`);
      return value;
  }
}

/** Entities known to the store, for configuration answers. */
export function entityLabels(): Record<string, string> {
  return Object.fromEntries(Object.entries(ENTITIES).map(([name, def]) => [name, def.label]));
}
