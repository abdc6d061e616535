// The backup drive on the side of the backups category: its state, usage and
// the mount button.

import { SideCard, Tag } from "./Cards.tsx";
import type { DashboardStore } from "./dashboardStore.ts";
import { driveTag, mountButton } from "./drive.ts";
import { formatGigabytes, formatTerabytes, NONE } from "./formats.ts";
import { useDashboard } from "./useDashboard.ts";

function UsageBox({ label, bytes }: { label: string; bytes: number | undefined }) {
  return (
    <div className="sys-stat" data-stat={label}>
      <div className="sys-stat__label">{label}</div>
      <div className="sys-stat__value">
        <span>{formatGigabytes(bytes)}</span>
        <span className="is-muted">{formatTerabytes(bytes)}</span>
      </div>
    </div>
  );
}

export function DrivePanel({ store }: { store: DashboardStore }) {
  const drive = useDashboard(store, (state) => state.drive);
  const loading = useDashboard(store, (state) => state.driveLoading);
  const running = useDashboard(store, (state) => state.driveAction);
  if (loading) {
    return (
      <SideCard title="Backup Drive" testId="sys-drive">
        <div className="sys-note">Loading…</div>
      </SideCard>
    );
  }
  if (drive === null) return null;
  const tag = driveTag(drive.status);
  const button = mountButton(running, drive.mounted);
  return (
    <>
      <SideCard
        title="Backup Drive"
        testId="sys-drive"
        aside={<Tag colour={tag.colour}>{tag.label}</Tag>}
      >
        <div className="sys-note-box" data-testid="sys-drive-message">
          {drive.message ?? NONE}
        </div>
      </SideCard>
      {drive.usage && (
        <SideCard title="Usage" testId="sys-drive-usage">
          <div className="sys-stats">
            <UsageBox label="Used" bytes={drive.usage.usedBytes} />
            <UsageBox label="Free" bytes={drive.usage.freeBytes} />
            <UsageBox label="Total" bytes={drive.usage.totalBytes} />
            <div className="sys-stat" data-stat="Use %">
              <div className="sys-stat__label">Use %</div>
              <div className="sys-stat__value">{drive.usage.usePercent ?? NONE}</div>
            </div>
          </div>
        </SideCard>
      )}
      <SideCard
        title="Mount"
        testId="sys-mount"
        aside={
          <button
            type="button"
            className={`os-btn sys-mount-btn${button.colour === "grey" ? "" : ` os-bg--${button.colour}`}`}
            data-testid="sys-mount-button"
            data-colour={button.colour}
            disabled={button.disabled}
            onClick={() => void store.toggleMount()}
          >
            {button.label}
          </button>
        }
      >
        <div className="sys-note" data-testid="sys-mount-note">
          {button.note}
        </div>
      </SideCard>
    </>
  );
}
