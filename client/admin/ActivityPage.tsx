// The activity category: the snapshot chart, the snapshots table with its
// pager, and the staff on the side.

import { CellChart } from "../charts/CellChart.tsx";
import { SortableTable, type SortableColumn } from "../ui/table/SortableTable.tsx";
import { PlaceholderRows, SideCard, Tag } from "./Cards.tsx";
import type { DashboardStore } from "./dashboardStore.ts";
import type { Snapshot } from "./decode.ts";
import { formatCount, formatDateTime, formatSize, NONE } from "./formats.ts";
import { Pager } from "./Pager.tsx";
import { useDashboard } from "./useDashboard.ts";

const textOrNone = (value: unknown) => (typeof value === "string" ? value : NONE);

const COLUMNS: readonly SortableColumn<Snapshot>[] = [
  { key: "snapshot_document_entity", label: "Snapshots", render: textOrNone },
  { key: "user_full_name", label: "User", render: textOrNone },
  { key: "snapshot_size_bytes", label: "Size", align: "right", render: (v) => formatSize(v) },
  { key: "created_date", label: "Date", width: 130, render: (v) => formatDateTime(v) },
];

const NEWEST_FIRST = { key: "created_date", dir: "desc" } as const;

export function ActivityMain({ store }: { store: DashboardStore }) {
  const snapshots = useDashboard(store, (state) => state.snapshots);
  const page = useDashboard(store, (state) => state.snapshotsPage);
  const loading = useDashboard(store, (state) => state.snapshotsLoading);
  const chart = snapshots?.showChart ? snapshots.chart : undefined;
  return (
    <>
      {!loading && chart && (
        <section className="os-box sys-card" data-testid="sys-activity-chart">
          <div className="sys-chart__head">
            <span className="sys-card__title">SNAPSHOT ACTIVITY</span>
            <span className="sys-legend">
              <span className="sys-legend__item">
                <span className="sys-square" style={{ background: "var(--gray-900)" }} />
                Personal
              </span>
              <span className="sys-legend__item">
                <span className="sys-square" style={{ background: "var(--gray-400)" }} />
                Company
              </span>
            </span>
          </div>
          <div className="sys-chart__figures">
            <span className="sys-chart__line">{formatCount(chart.total)} snapshots</span>
            <span className="sys-chart__period">{chart.period ?? ""}</span>
          </div>
          <CellChart columns={chart.columns} gridRows={chart.gridRows} yLabels={chart.yLabels} />
        </section>
      )}
      <section className="os-box sys-card" data-testid="sys-snapshots">
        {loading ? (
          <PlaceholderRows count={6} />
        ) : (
          <>
            <SortableTable
              columns={COLUMNS}
              rows={snapshots?.docs ?? []}
              rowKey="_id"
              initialSort={NEWEST_FIRST}
            />
            <Pager
              page={page}
              total={snapshots?.total ?? 0}
              onPage={(next) => void store.snapshotsPageTo(next)}
            />
          </>
        )}
      </section>
    </>
  );
}

export function StaffPanel({ store }: { store: DashboardStore }) {
  const staff = useDashboard(store, (state) => state.staff);
  const loading = useDashboard(store, (state) => state.staffLoading);
  if (loading) {
    return (
      <SideCard title="Staff" testId="sys-staff">
        <div className="sys-note">Loading…</div>
      </SideCard>
    );
  }
  if (staff === null || staff.length === 0) {
    return (
      <SideCard title="Staff" testId="sys-staff">
        <div className="sys-note">No staff found.</div>
      </SideCard>
    );
  }
  const online = staff.filter((user) => user.is_online);
  const offline = staff.filter((user) => !user.is_online);
  return (
    <>
      {online.length > 0 && (
        <SideCard
          title="Online"
          testId="sys-staff-online"
          aside={<Tag colour="green">{online.length}</Tag>}
        >
          {online.map((user) => (
            <div key={user._id} className="sys-person">
              <div className="sys-person__name">{user.user_full_name ?? NONE}</div>
              <div className="sys-person__detail">
                {user.duration_last_action_os !== undefined && `${user.duration_last_action_os} · `}
                {formatDateTime(user.duration_last_action_date)}
              </div>
            </div>
          ))}
        </SideCard>
      )}
      {offline.length > 0 && (
        <SideCard
          title="Offline"
          testId="sys-staff-offline"
          aside={<Tag colour="grey">{offline.length}</Tag>}
        >
          {offline.map((user) => (
            <div key={user._id} className="sys-person">
              <div className="sys-person__name is-muted">{user.user_full_name ?? NONE}</div>
              {user.duration_last_action_date !== undefined && (
                <div className="sys-person__detail">
                  Last seen {formatDateTime(user.duration_last_action_date)}
                </div>
              )}
            </div>
          ))}
        </SideCard>
      )}
    </>
  );
}
