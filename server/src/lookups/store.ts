import { randomBytes } from "node:crypto";
import type { Db } from "../db/database";
import type { EntityName } from "../db/entities";
import type { FilterDoc } from "./filters";

/** A user's stored lookup. */
export interface Lookup {
  id: string;
  userId: string;
  section: string;
  entity: EntityName;
  page: number;
  viewStyle: string;
  filter: FilterDoc;
  updatedAt: string;
}

interface LookupRow {
  id: string;
  user_id: string;
  section: string;
  entity: EntityName;
  page: number;
  view_style: string;
  filter: string;
  updated_at: string;
}

function fromRow(row: LookupRow): Lookup {
  return {
    id: row.id,
    userId: row.user_id,
    section: row.section,
    entity: row.entity,
    page: row.page,
    viewStyle: row.view_style,
    filter: JSON.parse(row.filter) as FilterDoc,
    updatedAt: row.updated_at,
  };
}

/** The lookup document clients hold and send back. */
export function lookupDoc(lookup: Lookup): Record<string, unknown> {
  return {
    _id: lookup.id,
    lookup_section: lookup.section,
    lookup_entity: lookup.entity,
    lookup_page: lookup.page,
    lookup_view_style: lookup.viewStyle,
    updated_at: lookup.updatedAt,
  };
}

/** Lookups per user, one per menu section and entity, and each user's last one. */
export class LookupStore {
  constructor(private readonly db: Db) {}

  /** The lookup `id` when it belongs to `userId`. */
  get(userId: string, id: string): Lookup | undefined {
    const row = this.db
      .prepare("SELECT * FROM lookups WHERE id = ? AND user_id = ?")
      .get(id, userId) as LookupRow | undefined;
    return row === undefined ? undefined : fromRow(row);
  }

  /** The user's lookup of `entity` in `section`, created on first use. */
  open(
    userId: string,
    section: string,
    entity: EntityName,
    defaultStyle: string,
    now: string,
  ): Lookup {
    this.db
      .prepare(
        `INSERT INTO lookups (id, user_id, section, entity, view_style, updated_at)
         VALUES (?, ?, ?, ?, ?, ?)
         ON CONFLICT (user_id, section, entity) DO NOTHING`,
      )
      .run(randomBytes(12).toString("hex"), userId, section, entity, defaultStyle, now);
    return fromRow(
      this.db
        .prepare("SELECT * FROM lookups WHERE user_id = ? AND section = ? AND entity = ?")
        .get(userId, section, entity) as LookupRow,
    );
  }

  update(
    lookup: Lookup,
    changes: Partial<Pick<Lookup, "page" | "viewStyle" | "filter">>,
    now: string,
  ): Lookup {
    const next = { ...lookup, ...changes, updatedAt: now };
    this.db
      .prepare(
        "UPDATE lookups SET page = ?, view_style = ?, filter = ?, updated_at = ? WHERE id = ?",
      )
      .run(next.page, next.viewStyle, JSON.stringify(next.filter), now, lookup.id);
    return next;
  }

  setLast(userId: string, lookupId: string): void {
    this.db
      .prepare(
        `INSERT INTO user_state (user_id, last_lookup) VALUES (?, ?)
         ON CONFLICT (user_id) DO UPDATE SET last_lookup = excluded.last_lookup`,
      )
      .run(userId, lookupId);
  }

  /** The lookup the user used last, if any. */
  last(userId: string): Lookup | undefined {
    const row = this.db
      .prepare(
        `SELECT lookups.* FROM user_state JOIN lookups ON lookups.id = user_state.last_lookup
          WHERE user_state.user_id = ?`,
      )
      .get(userId) as LookupRow | undefined;
    return row === undefined ? undefined : fromRow(row);
  }
}
