import { randomBytes } from "node:crypto";
import type { Db } from "../db/database";
import { createRandom } from "../seed/random";

/** Rows per page of the backups and snapshot lists. */
export const SYSTEM_PAGE_SIZE = 10;

/** The random stream of the seeded backups and snapshot history (apart from the records'). */
const SYSTEM_SEED = 0x5ec0b4c;

const DAY_MS = 24 * 60 * 60 * 1000;
const MIB = 1024 ** 2;

/** How many backups and how much older snapshot activity a fresh installation shows. */
export const SEEDED_BACKUPS = 40;
const ACTIVITY_ENTITIES = ["company", "contact", "order", "location", "zone", "staff", "item"];

/**
 * Fills the backups and the older snapshot activity once (a database that
 * already has backups keeps them): a backup a day over the last 40 days,
 * full on Sundays and incremental otherwise, growing in size, one failed; and
 * a year of snapshot activity by the accounts, about one in five kept by the
 * system without a creator.
 */
export function seedSystemActivity(db: Db, now: Date): void {
  const count = (db.prepare("SELECT COUNT(*) AS n FROM system_backups").get() as { n: number }).n;
  if (count > 0) return;
  const random = createRandom(SYSTEM_SEED);
  const users = db.prepare("SELECT id, name FROM users ORDER BY email").all() as {
    id: string;
    name: string;
  }[];
  const insertBackup = db.prepare(
    "INSERT INTO system_backups (id, method, size_bytes, started_at, status) VALUES (?, ?, ?, ?, ?)",
  );
  const insertActivity = db.prepare(
    `INSERT INTO snapshot_activity (id, entity, size_bytes, created_at, created_by, created_name)
     VALUES (?, ?, ?, ?, ?, ?)`,
  );
  db.transaction(() => {
    const failedDay = random.int(5, SEEDED_BACKUPS - 5);
    let full = 2.1 * 1024 * MIB;
    for (let day = SEEDED_BACKUPS; day >= 1; day--) {
      const start = new Date(now.getTime() - day * DAY_MS);
      start.setUTCHours(7, random.int(0, 20), random.int(0, 59), 0);
      const isFull = start.getUTCDay() === 0;
      full *= 1 + random.float(0.002, 0.012);
      const size = isFull ? full : full * random.float(0.04, 0.12);
      const failed = day === failedDay;
      insertBackup.run(
        `bk-${random.hex(12)}`,
        isFull ? "full" : "incremental",
        Math.round(failed ? size * random.float(0.1, 0.4) : size),
        start.toISOString(),
        failed ? "failed" : day > 30 ? "retired" : "active",
      );
    }
    for (let day = 365; day >= 1; day--) {
      const weekday = new Date(now.getTime() - day * DAY_MS).getUTCDay();
      const per = weekday === 0 || weekday === 6 ? random.int(0, 2) : random.int(2, 9);
      for (let i = 0; i < per; i++) {
        const at = new Date(now.getTime() - day * DAY_MS + random.int(8 * 3600, 18 * 3600) * 1000);
        const byUser = users.length > 0 && !random.chance(0.2);
        const user = byUser ? random.pick(users) : undefined;
        insertActivity.run(
          `sa-${random.hex(12)}`,
          random.pick(ACTIVITY_ENTITIES),
          random.int(600, 14_000),
          at.toISOString(),
          user?.id ?? null,
          user?.name ?? null,
        );
      }
    }
  })();
}

export interface BackupRow {
  _id: string;
  backup_method: string;
  backup_size: number;
  backup_started_date: string;
  backup_status: string;
}

/** Page `page` (from 1) of the backups, newest first, with the total and the chart. */
export function backupsPage(db: Db, page: number) {
  const rows = db
    .prepare(
      `SELECT id AS _id, method AS backup_method, size_bytes AS backup_size,
              started_at AS backup_started_date, status AS backup_status
         FROM system_backups ORDER BY started_at DESC, seq DESC LIMIT ? OFFSET ?`,
    )
    .all(SYSTEM_PAGE_SIZE, (page - 1) * SYSTEM_PAGE_SIZE) as BackupRow[];
  const total = (db.prepare("SELECT COUNT(*) AS n FROM system_backups").get() as { n: number }).n;
  const recent = (
    db
      .prepare(
        `SELECT size_bytes AS size, started_at AS at, status FROM system_backups
          ORDER BY started_at DESC, seq DESC LIMIT ?`,
      )
      .all(SEEDED_BACKUPS) as { size: number; at: string; status: string }[]
  ).reverse();
  const latest = [...recent].reverse().find((row) => row.status !== "failed");
  return {
    backup_docs: rows,
    backup_total: total,
    show_backup_chart: recent.length > 0,
    ...(recent.length > 0
      ? {
          backup_chart: {
            bars: recent.map((row) => row.size),
            x_start: dayLabel(recent[0]!.at),
            x_end: dayLabel(recent[recent.length - 1]!.at),
            latest_size_bytes: latest?.size ?? 0,
          },
        }
      : {}),
  };
}

/** Starts a backup row (`processing`); answers its id. */
export function insertRunningBackup(db: Db, now: Date): string {
  const id = `bk-${randomBytes(6).toString("hex")}`;
  const last = db
    .prepare(
      "SELECT size_bytes AS size FROM system_backups WHERE method = 'incremental' ORDER BY started_at DESC LIMIT 1",
    )
    .get() as { size: number } | undefined;
  db.prepare(
    "INSERT INTO system_backups (id, method, size_bytes, started_at, status) VALUES (?, 'incremental', ?, ?, 'processing')",
  ).run(id, Math.round((last?.size ?? 200 * MIB) * 1.01), now.toISOString());
  return id;
}

export function finishBackup(db: Db, id: string): void {
  db.prepare("UPDATE system_backups SET status = 'active' WHERE id = ?").run(id);
}

const ALL_SNAPSHOTS = `
  SELECT 0 AS kept, id, entity, size_bytes, created_at, created_by, created_name FROM (
    SELECT id, entity, length(body) AS size_bytes, created_at, created_by, created_name FROM snapshots)
  UNION ALL
  SELECT 1 AS kept, id, entity, size_bytes, created_at, created_by, created_name FROM snapshot_activity`;

/**
 * Page `page` (from 1) of the snapshot activity: the snapshots the server
 * keeps, newest first, followed by the older history; with a chart of the
 * last twelve months (`chartEnd` is in the last one).
 */
export function snapshotsPage(db: Db, page: number, chartEnd: Date) {
  const rows = db
    .prepare(
      `SELECT id, entity, size_bytes, created_at, created_name FROM (${ALL_SNAPSHOTS})
        ORDER BY kept, created_at DESC, id LIMIT ? OFFSET ?`,
    )
    .all(SYSTEM_PAGE_SIZE, (page - 1) * SYSTEM_PAGE_SIZE) as {
    id: string;
    entity: string;
    size_bytes: number;
    created_at: string;
    created_name: string | null;
  }[];
  const total = (db.prepare(`SELECT COUNT(*) AS n FROM (${ALL_SNAPSHOTS})`).get() as { n: number })
    .n;
  return {
    snapshot_docs: rows.map((row) => ({
      _id: row.id,
      snapshot_document_entity: row.entity,
      ...(row.created_name === null ? {} : { created_by: { user_full_name: row.created_name } }),
      snapshot_size_bytes: row.size_bytes,
      created_date: row.created_at,
    })),
    snapshot_total: total,
    show_activity_chart: true,
    snapshot_chart: activityChart(db, chartEnd),
  };
}

/** Cells a chart column holds. */
export const GRID_ROWS = 12;
const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

/**
 * Twelve monthly columns ending with the month of `end`. Each column scales
 * its month's snapshots to the busiest month's `GRID_ROWS` cells: 2 for those
 * taken by a person, 1 for those the system kept (the organisation's).
 */
export function activityChart(db: Db, end: Date) {
  const months: string[] = [];
  for (let back = 11; back >= 0; back--) {
    const at = new Date(Date.UTC(end.getUTCFullYear(), end.getUTCMonth() - back, 1));
    months.push(at.toISOString().slice(0, 7));
  }
  const counts = db
    .prepare(
      `SELECT substr(created_at, 1, 7) AS month, created_by IS NULL AS system, COUNT(*) AS n
         FROM (${ALL_SNAPSHOTS}) WHERE created_at >= ? AND created_at < ?
        GROUP BY month, system`,
    )
    .all(`${months[0]}-01`, nextMonth(months[11]!)) as {
    month: string;
    system: number;
    n: number;
  }[];
  const per = new Map(months.map((m) => [m, { personal: 0, company: 0 }]));
  for (const row of counts) {
    const entry = per.get(row.month);
    if (entry === undefined) continue;
    if (row.system === 1) entry.company += row.n;
    else entry.personal += row.n;
  }
  const busiest = Math.max(1, ...[...per.values()].map((e) => e.personal + e.company));
  const cellsOf = (n: number) => Math.round((n / busiest) * GRID_ROWS);
  let total = 0;
  const columns = months.map((month) => {
    const { personal, company } = per.get(month)!;
    total += personal + company;
    const twos = Math.min(GRID_ROWS, cellsOf(personal));
    const ones = Math.min(GRID_ROWS - twos, cellsOf(company));
    return {
      month: MONTHS[Number(month.slice(5, 7)) - 1]!,
      cells: [...Array<number>(ones).fill(1), ...Array<number>(twos).fill(2)],
    };
  });
  return {
    columns,
    total,
    grid_rows: GRID_ROWS,
    y_labels: [String(busiest), String(Math.round(busiest / 2)), "0"],
    period: `${monthLabel(months[0]!)} – ${monthLabel(months[11]!)}`,
  };
}

function nextMonth(month: string): string {
  const [year, m] = [Number(month.slice(0, 4)), Number(month.slice(5, 7))];
  return new Date(Date.UTC(year, m, 1)).toISOString().slice(0, 10);
}

function monthLabel(month: string): string {
  return `${MONTHS[Number(month.slice(5, 7)) - 1]} ${month.slice(0, 4)}`;
}

function dayLabel(iso: string): string {
  const at = new Date(iso);
  return `${MONTHS[at.getUTCMonth()]} ${at.getUTCDate()}`;
}
