import type { Db } from "../db/database";

/** A loom item as the API sends it: its stored body with its `_id`. */
export type LoomItem = Record<string, unknown> & { _id: string };

/** The kinds of loom items that hold fields. */
export const TABLE_KINDS = [
  "Table",
  "Dataset",
  "Spreadsheet",
  "DocumentSet",
  "EmailArchive",
  "FileCollection",
  "Archive",
] as const;

/**
 * The loom: a tree of items (groups and sources, tables, fields), each a JSON
 * body under its parent. Children come back in the order they were added.
 */
export class LoomStore {
  constructor(private readonly db: Db) {}

  /** Adds `item` under `parentId` (null: the top level). */
  insert(item: LoomItem, parentId: string | null): void {
    const { _id, ...body } = item;
    this.db
      .prepare("INSERT INTO loom (id, parent_id, body) VALUES (?, ?, ?)")
      .run(_id, parentId, JSON.stringify(body));
  }

  get(id: string): LoomItem | undefined {
    const row = this.db.prepare("SELECT id, body FROM loom WHERE id = ?").get(id) as
      { id: string; body: string } | undefined;
    return row === undefined ? undefined : toItem(row);
  }

  /** The items directly under `parentId` (null: the top level). */
  children(parentId: string | null): LoomItem[] {
    const rows = (
      parentId === null
        ? this.db.prepare("SELECT id, body FROM loom WHERE parent_id IS NULL ORDER BY seq").all()
        : this.db
            .prepare("SELECT id, body FROM loom WHERE parent_id = ? ORDER BY seq")
            .all(parentId)
    ) as { id: string; body: string }[];
    return rows.map(toItem);
  }

  /** Replaces an item's body (its place in the tree stays). */
  replace(item: LoomItem): void {
    const { _id, ...body } = item;
    this.db.prepare("UPDATE loom SET body = ? WHERE id = ?").run(JSON.stringify(body), _id);
  }

  count(): number {
    return (this.db.prepare("SELECT COUNT(*) AS n FROM loom").get() as { n: number }).n;
  }
}

function toItem(row: { id: string; body: string }): LoomItem {
  return { _id: row.id, ...(JSON.parse(row.body) as Record<string, unknown>) };
}
