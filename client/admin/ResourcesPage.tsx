// The resources category: four storage cards on the main page, the host and
// stack summary on the side.

import { useState } from "react";
import { InfoLine, SideCard } from "./Cards.tsx";
import type { DashboardStore } from "./dashboardStore.ts";
import type { Segment } from "./decode.ts";
import { formatGigabytes, formatSize, NONE } from "./formats.ts";
import {
  hasAllocatedColumn,
  listedRows,
  percentText,
  segmentHoverText,
  segmentWidth,
  shownTone,
  storageCards,
  TONE_COLOUR,
  type StorageCard,
} from "./storageCards.ts";
import { useDashboard } from "./useDashboard.ts";

function SegmentBar({
  segments,
  highlighted,
}: {
  segments: readonly Segment[];
  highlighted: string | null;
}) {
  return (
    <div className="sys-bar" data-testid="sys-bar">
      {segments.length === 0 ? (
        <div
          className="sys-bar__segment"
          style={{ width: "100%", background: TONE_COLOUR.unused }}
        />
      ) : (
        segments.map((segment, index) => {
          const tone = shownTone(segment, highlighted);
          return (
            <div
              key={`${segment.key}-${String(index)}`}
              className="sys-bar__segment"
              data-tone={tone}
              title={segmentHoverText(segment)}
              style={{ width: `${String(segmentWidth(segment))}%`, background: TONE_COLOUR[tone] }}
            />
          );
        })
      )}
    </div>
  );
}

function StorageCardView({ card }: { card: StorageCard }) {
  const [highlighted, setHighlighted] = useState<string | null>(null);
  const rows = listedRows(card.rows);
  const allocated = hasAllocatedColumn(rows);
  return (
    <section className="os-box sys-card sys-storage" data-testid={`sys-${card.id}`}>
      <div className="sys-storage__head">
        <span className="sys-card__title">{card.title}</span>
        <span className="sys-storage__used">
          {formatSize(card.usedBytes)} of {formatSize(card.totalBytes)} used
        </span>
      </div>
      <SegmentBar segments={card.segments} highlighted={highlighted} />
      {rows.length === 0 ? (
        <div className="sys-empty">No data available</div>
      ) : (
        <table className="sys-table">
          <tbody
            onMouseLeave={() => {
              setHighlighted(null);
            }}
          >
            {rows.map((row) => (
              <tr
                key={row.key}
                className={highlighted !== null && highlighted !== row.key ? "is-faded" : undefined}
                onMouseEnter={() => {
                  setHighlighted(row.key);
                }}
              >
                <td>{row.label}</td>
                {allocated && (
                  <td className="sys-num" style={{ width: 110 }}>
                    {row.allocated ?? NONE}
                  </td>
                )}
                <td className="sys-num" style={{ width: 110 }}>
                  {row.used}
                </td>
                <td className="sys-num" style={{ width: 70 }}>
                  {percentText(row.percent)}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </section>
  );
}

export function ResourcesMain({ store }: { store: DashboardStore }) {
  const resources = useDashboard(store, (state) => state.resources);
  const loading = useDashboard(store, (state) => state.resourcesLoading);
  if (loading) {
    return (
      <>
        {[0, 1, 2, 3].map((index) => (
          <div
            key={index}
            className="sys-card sys-placeholder-card"
            data-testid="sys-loading-card"
          />
        ))}
      </>
    );
  }
  return (
    <>
      {storageCards(resources).map((card) => (
        <StorageCardView key={card.id} card={card} />
      ))}
    </>
  );
}

export function ResourcesSide({ store }: { store: DashboardStore }) {
  const summary = useDashboard(store, (state) => state.summary);
  const loading = useDashboard(store, (state) => state.summaryLoading);
  if (loading || summary === null) {
    return (
      <SideCard title="Host" testId="sys-host">
        <div className="sys-note">Loading…</div>
      </SideCard>
    );
  }
  const services = summary.services ?? [];
  return (
    <>
      <SideCard title="Host" testId="sys-host">
        <InfoLine label="CPU" value={summary.cpuModel ?? NONE} />
        <InfoLine label="Cores" value={summary.cpuCores ?? NONE} />
        <InfoLine
          label="Disk"
          value={summary.diskUsePercent === undefined ? NONE : `${summary.diskUsePercent} used`}
        />
      </SideCard>
      <SideCard title="Stack" testId="sys-stack">
        <InfoLine label="Project" value={summary.projectName ?? NONE} />
        <InfoLine label="Containers" value={summary.containerCount ?? NONE} />
        <InfoLine
          label="Services"
          value={summary.services === undefined ? NONE : String(services.length)}
        />
      </SideCard>
      {services.length > 0 && (
        <SideCard title="Services" testId="sys-services">
          {services.map((service, index) => (
            <InfoLine
              key={service.key ?? String(index)}
              label={service.service ?? NONE}
              value={formatGigabytes(service.storageBytes)}
              muted
            />
          ))}
        </SideCard>
      )}
    </>
  );
}
