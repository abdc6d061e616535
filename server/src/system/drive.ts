import { mkdirSync, statfsSync } from "node:fs";
import path from "node:path";
import { HttpError } from "../http/errors";

export const DRIVE_STATUSES = [
  "ready",
  "missing",
  "plugged_in_not_mounted",
  "mounted_not_writable",
  "mounted_elsewhere",
] as const;
export type DriveStatus = (typeof DRIVE_STATUSES)[number];

/** How long a mount or an unmount (with its flush) takes, unless told otherwise. */
export const DEFAULT_DRIVE_ACTION_MS = 1500;

export const BACKUP_RUNNING_MESSAGE =
  "A backup is being written to the drive; unmount it when the backup has finished.";

const MESSAGES: Record<DriveStatus, string> = {
  ready: "The backup drive is mounted and writable; backups are written to it.",
  missing: "No backup drive is plugged in.",
  plugged_in_not_mounted: "The backup drive is plugged in but not mounted.",
  mounted_not_writable: "The backup drive is mounted read-only; backups cannot be written.",
  mounted_elsewhere: "The backup drive is mounted at another path than the backup folder.",
};

const MOUNTED: Record<DriveStatus, boolean> = {
  ready: true,
  missing: false,
  plugged_in_not_mounted: false,
  mounted_not_writable: true,
  mounted_elsewhere: true,
};

/**
 * The simulated backup drive: a folder under the data directory whose usage
 * is that of the disk it lives on. It starts ready and mounted. Actions take
 * `actionMs` and run one at a time; an unmount is refused while a backup is
 * being written.
 */
export class BackupDrive {
  private status: DriveStatus = "ready";
  private acting = false;
  private readonly folder: string;
  private readonly timers = new Set<NodeJS.Timeout>();

  constructor(
    dataDir: string,
    private readonly actionMs: number,
    /** True while a backup is being written. */
    private readonly backupRunning: () => boolean,
  ) {
    this.folder = path.join(dataDir, "backup-drive");
    mkdirSync(this.folder, { recursive: true });
  }

  /** True while a mount or an unmount runs. */
  get busy(): boolean {
    return this.acting;
  }

  get mounted(): boolean {
    return MOUNTED[this.status];
  }

  /** The answer of `api/systemDriveFetch` under `drive_data`. */
  state() {
    const mounted = this.mounted;
    return {
      status: this.status,
      message:
        this.status === "ready" && this.backupRunning()
          ? "A backup is being written to the drive."
          : MESSAGES[this.status],
      mounted,
      ...(mounted ? { usage: this.usage() } : {}),
    };
  }

  /** Puts the drive into `status` at once (test control). */
  force(status: DriveStatus): void {
    this.status = status;
  }

  /**
   * Mounts or unmounts, answering once done.
   * Fails with 400 when the drive is missing, already in the asked state or
   * busy with another action; with 409 for an unmount during a backup.
   */
  async act(action: "mount" | "unmount"): Promise<void> {
    if (this.acting) throw HttpError.badRequest("The drive is busy with another mount or unmount.");
    if (action === "mount") {
      if (this.status === "missing") {
        throw HttpError.badRequest("The backup drive is missing; plug it in before mounting it.");
      }
      if (this.mounted) throw HttpError.badRequest("The backup drive is already mounted.");
    } else {
      if (!this.mounted) throw HttpError.badRequest("The backup drive is not mounted.");
      if (this.backupRunning()) throw new HttpError(409, BACKUP_RUNNING_MESSAGE);
    }
    this.acting = true;
    try {
      await this.wait();
      this.status = action === "mount" ? "ready" : "plugged_in_not_mounted";
    } finally {
      this.acting = false;
    }
  }

  /** Stops waiting actions' timers (the server is closing). */
  dispose(): void {
    for (const timer of this.timers) clearTimeout(timer);
    this.timers.clear();
  }

  private wait(): Promise<void> {
    return new Promise((resolve) => {
      const timer = setTimeout(() => {
        this.timers.delete(timer);
        resolve();
      }, this.actionMs);
      this.timers.add(timer);
    });
  }

  private usage() {
    const disk = statfsSync(this.folder);
    const totalBytes = disk.blocks * disk.bsize;
    const freeBytes = disk.bavail * disk.bsize;
    const usedBytes = Math.max(0, totalBytes - disk.bfree * disk.bsize);
    return {
      usedBytes,
      freeBytes,
      totalBytes,
      usePercent: totalBytes > 0 ? `${Math.round((usedBytes / totalBytes) * 100)}%` : "0%",
    };
  }
}
