import type { RecordStore } from "../db/records";
import type { LockEntry } from "../realtime/orgState";

/**
 * Locks that other people hold when the server starts, so a demo shows
 * locked rows before the lock feature lets anyone take one: the two newest
 * orders in progress and the first company by name, each held by one of the
 * staff members who have an account (never an admin, so never the demo
 * account). Locks live in memory only; every start sets these again.
 */
export function demoLocks(records: RecordStore): Record<string, LockEntry> {
  const holders = records
    .find("staff", {
      filters: [{ field: "staff_role", op: "eq", value: "staff" }],
      sort: { field: "document_number", direction: 1 },
      limit: 50,
    })
    .rows.filter((staff) => typeof staff.staff_user === "string");
  if (holders.length === 0) return {};
  const orders = records.find("order", {
    filters: [{ field: "order_status", op: "eq", value: "in_progress" }],
    sort: { field: "order_date", direction: -1 },
    limit: 2,
  }).rows;
  const companies = records.find("company", {
    sort: { field: "company_name", direction: 1 },
    limit: 1,
  }).rows;
  const locks: Record<string, LockEntry> = {};
  [...orders, ...companies].forEach((record, index) => {
    const holder = holders[index % holders.length]!;
    locks[record._id] = {
      user_id: String(holder.staff_user),
      user_full_name: String(holder.document_title),
    };
  });
  return locks;
}
