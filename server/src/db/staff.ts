import type { Db } from "./database";

/**
 * The staff record of a user account (the one whose `staff_user` names it),
 * or undefined for an account without one.
 */
export function staffIdOfUser(db: Db, userId: string): string | undefined {
  const row = db
    .prepare(
      `SELECT id FROM records
        WHERE entity = 'staff' AND json_extract(body, '$.staff_user') = ?
          AND coalesce(json_extract(body, '$.temp'), 0) = 0
        ORDER BY created_at LIMIT 1`,
    )
    .get(userId) as { id: string } | undefined;
  return row?.id;
}
