// The backups category: the storage chart, the backups table with its pager,
// and the backup drive on the side.

import { BarStrip } from "../charts/BarStrip.tsx";
import { SortableTable, type SortableColumn } from "../ui/table/SortableTable.tsx";
import { PlaceholderRows } from "./Cards.tsx";
import type { DashboardStore } from "./dashboardStore.ts";
import type { Backup } from "./decode.ts";
import { formatDateTime, formatSize, NONE } from "./formats.ts";
import { Pager } from "./Pager.tsx";
import { useDashboard } from "./useDashboard.ts";

const STATUS_DOT: Readonly<Record<string, string>> = {
  active: "green",
  processing: "blue",
  failed: "red",
};

/** The colour of a backup status's dot: grey for `retired` and any other. */
export function statusDot(status: string): string {
  return Object.hasOwn(STATUS_DOT, status) ? (STATUS_DOT[status] ?? "grey") : "grey";
}

const COLUMNS: readonly SortableColumn<Backup>[] = [
  {
    key: "backup_method",
    label: "Method",
    width: 80,
    render: (value) => (typeof value === "string" ? value : NONE),
  },
  {
    key: "backup_size",
    label: "Size",
    align: "right",
    render: (value) => formatSize(value),
  },
  {
    key: "backup_started_date",
    label: "Date",
    render: (value) => formatDateTime(value),
  },
  {
    key: "backup_status",
    label: "Status",
    width: 100,
    align: "right",
    render: (value) =>
      typeof value === "string" ? (
        <span className="sys-status" data-status={value}>
          <span className={`sys-dot sys-dot--${statusDot(value)}`} />
          {value}
        </span>
      ) : (
        NONE
      ),
  },
];

const NEWEST_FIRST = { key: "backup_started_date", dir: "desc" } as const;

export function BackupsMain({ store }: { store: DashboardStore }) {
  const backups = useDashboard(store, (state) => state.backups);
  const page = useDashboard(store, (state) => state.backupsPage);
  const loading = useDashboard(store, (state) => state.backupsLoading);
  const chart = backups?.showChart ? backups.chart : undefined;
  return (
    <>
      {!loading && chart && (
        <section className="os-box sys-card" data-testid="sys-backup-chart">
          <div className="sys-chart__head">
            <span className="sys-card__title">STORAGE BREAKDOWN</span>
          </div>
          <div className="sys-chart__figures">
            <span className="sys-chart__big">{formatSize(chart.latestSizeBytes)}</span>
            <span className="sys-chart__period">
              {chart.xStart ?? ""} – {chart.xEnd ?? ""}
            </span>
          </div>
          <BarStrip bars={chart.bars} showTrack xStart={chart.xStart} xEnd={chart.xEnd} />
        </section>
      )}
      <section className="os-box sys-card" data-testid="sys-backups">
        {loading ? (
          <PlaceholderRows count={6} />
        ) : (
          <>
            <SortableTable
              columns={COLUMNS}
              rows={backups?.docs ?? []}
              rowKey="_id"
              initialSort={NEWEST_FIRST}
            />
            <Pager
              page={page}
              total={backups?.total ?? 0}
              onPage={(next) => void store.backupsPageTo(next)}
            />
          </>
        )}
      </section>
    </>
  );
}
