import type { Db } from "./database";

/** One task on a record. */
export interface Reminder {
  id: string;
  entity: string;
  documentId: string;
  title: string;
  /** ISO date-time, or null for an undated task. */
  dueAt: string | null;
  /** The assigned staff record, or null. */
  staffId: string | null;
  details: string;
  inactive: boolean;
  createdAt: string;
  createdBy: string | null;
}

interface ReminderRow {
  id: string;
  entity: string;
  document_id: string;
  title: string;
  due_at: string | null;
  staff_id: string | null;
  details: string;
  inactive: number;
  created_at: string;
  created_by: string | null;
}

function fromRow(row: ReminderRow): Reminder {
  return {
    id: row.id,
    entity: row.entity,
    documentId: row.document_id,
    title: row.title,
    dueAt: row.due_at,
    staffId: row.staff_id,
    details: row.details,
    inactive: row.inactive === 1,
    createdAt: row.created_at,
    createdBy: row.created_by,
  };
}

/** Dated tasks by due date, then undated ones in the order they were made. */
const ORDER = "ORDER BY due_at IS NULL, due_at, seq";

/** Tasks on records. Removed tasks are kept, marked inactive. */
export class ReminderStore {
  constructor(private readonly db: Db) {}

  get(id: string): Reminder | undefined {
    const row = this.db.prepare("SELECT * FROM reminders WHERE id = ?").get(id) as
      ReminderRow | undefined;
    return row === undefined ? undefined : fromRow(row);
  }

  /** Adds `reminder`, or replaces the stored one with its id. */
  put(reminder: Reminder): void {
    this.db
      .prepare(
        `INSERT INTO reminders (id, entity, document_id, title, due_at, staff_id, details,
                                inactive, created_at, created_by)
         VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)
         ON CONFLICT(id) DO UPDATE SET title = excluded.title, due_at = excluded.due_at,
           staff_id = excluded.staff_id, details = excluded.details, inactive = excluded.inactive`,
      )
      .run(
        reminder.id,
        reminder.entity,
        reminder.documentId,
        reminder.title,
        reminder.dueAt,
        reminder.staffId,
        reminder.details,
        reminder.inactive ? 1 : 0,
        reminder.createdAt,
        reminder.createdBy,
      );
  }

  /** The active tasks of a record, dated first by due date. */
  activeOf(documentId: string): Reminder[] {
    const rows = this.db
      .prepare(`SELECT * FROM reminders WHERE document_id = ? AND inactive = 0 ${ORDER}`)
      .all(documentId) as ReminderRow[];
    return rows.map(fromRow);
  }

  /** The active tasks assigned to a staff record, dated first by due date. */
  activeFor(staffId: string): Reminder[] {
    const rows = this.db
      .prepare(`SELECT * FROM reminders WHERE staff_id = ? AND inactive = 0 ${ORDER}`)
      .all(staffId) as ReminderRow[];
    return rows.map(fromRow);
  }

  /** How many active tasks of a staff record are due before `before` (ISO), overdue included. */
  dueCount(staffId: string, before: string): number {
    return (
      this.db
        .prepare(
          `SELECT COUNT(*) AS n FROM reminders
            WHERE staff_id = ? AND inactive = 0 AND due_at IS NOT NULL AND due_at < ?`,
        )
        .get(staffId, before) as { n: number }
    ).n;
  }
}
