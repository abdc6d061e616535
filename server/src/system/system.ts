import type { Db } from "../db/database";
import type { Realtime } from "../realtime/realtime";
import { finishBackup, insertRunningBackup, seedSystemActivity } from "./activity";
import { BackupDrive } from "./drive";

/**
 * The state of the server installation that the administration endpoints
 * read: the database, the data folder, the backup drive, the backups being
 * written and who is connected.
 */
export class SystemState {
  readonly drive: BackupDrive;
  private readonly running = new Map<string, NodeJS.Timeout>();
  /** Open realtime sockets per user id. */
  private readonly sockets = new Map<string, number>();

  constructor(
    readonly db: Db,
    readonly dataDir: string,
    readonly now: () => Date,
    driveActionMs: number,
  ) {
    seedSystemActivity(db, now());
    this.drive = new BackupDrive(dataDir, driveActionMs, () => this.running.size > 0);
  }

  /** Counts each user's sockets as they connect and go. */
  watch(realtime: Realtime): void {
    realtime.onConnect((client) => {
      const id = client.user.id;
      this.sockets.set(id, (this.sockets.get(id) ?? 0) + 1);
      client.onDisconnect(() => {
        const left = (this.sockets.get(id) ?? 1) - 1;
        if (left > 0) this.sockets.set(id, left);
        else this.sockets.delete(id);
      });
    });
  }

  isOnline(userId: string): boolean {
    return this.sockets.has(userId);
  }

  /** Writes a backup for `durationMs`: a `processing` row that becomes `active`. */
  startBackup(durationMs: number): string {
    const id = insertRunningBackup(this.db, this.now());
    const timer = setTimeout(() => {
      this.running.delete(id);
      finishBackup(this.db, id);
    }, durationMs);
    timer.unref();
    this.running.set(id, timer);
    return id;
  }

  get backupRunning(): boolean {
    return this.running.size > 0;
  }

  /** The accounts with online state and the time of each one's last request, newest first. */
  staff() {
    const rows = this.db
      .prepare(
        `SELECT users.id, users.name, MAX(tokens.used_at) AS last
           FROM users LEFT JOIN tokens ON tokens.user_id = users.id
          GROUP BY users.id ORDER BY last IS NULL, last DESC, users.name`,
      )
      .all() as { id: string; name: string; last: string | null }[];
    return rows.map((row) => ({
      _id: row.id,
      user_full_name: row.name,
      is_online: this.isOnline(row.id),
      ...(row.last === null || row.last === "" ? {} : { duration_last_action_date: row.last }),
    }));
  }

  dispose(): void {
    this.drive.dispose();
    for (const timer of this.running.values()) clearTimeout(timer);
    this.running.clear();
  }
}
