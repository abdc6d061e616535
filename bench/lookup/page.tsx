// The page of the lookup benchmark: the real lookup table (with the session
// configuration and window placement it reads) and the same columns, cells
// and classes drawn with TanStack Table and TanStack Virtual (spacer rows
// above and below the virtual rows, the documented overscan of 5), both in
// the same page. It measures the first rows of a page (from "the page of
// rows is here" until laid out) and scrolling (blank frames and frame times).

import { createColumnHelper, tableFeatures, useTable } from "@tanstack/react-table";
import { useVirtualizer } from "@tanstack/react-virtual";
import { useMemo, useRef } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { createClientStorage, memoryStore } from "../../client/storage/index.ts";
import { ConfigProvider } from "../../records/config/ConfigProvider.tsx";
import { createConfigStore } from "../../records/config/configStore.ts";
import type { HitDoc } from "../../records/config/types.ts";
import { cellContent, type CellContent } from "../../records/lookup/cellRules.ts";
import { tableColumnsFor } from "../../records/lookup/columns.ts";
import { LookupTable } from "../../records/lookup/LookupTable.tsx";
import { createPlacementStore } from "../../records/placement/placementStore.ts";
import { WorkSpaceProvider } from "../../records/placement/WorkSpaceProvider.tsx";
import { createWorkspaceRegistry } from "../../records/workspace/registry.ts";
import "../../records/lookup/lookup.css";

const COLUMNS = [
  { table_column_type: "icon_lock" },
  { table_column_type: "icon_flag", tile_table_key: "document_flagged" },
  { table_column_key: "document_number", table_column_label: "No.", table_column_width: "90px" },
  { table_column_key: "document_title", table_column_label: "Name", table_column_width: "200px" },
  { table_column_key: "next", table_column_label: "Next contact", table_column_type: "next_contact" },
  {
    table_column_key: "status",
    table_column_label: "Status",
    table_column_type: "status_tag",
    tile_table_tag_colors: { active: "os-bg--green", prospect: "os-bg--blue", closed: "os-bg--gray" },
  },
  { table_column_key: "company", table_column_label: "Company", tile_table_object_key: "document_title" },
  { table_column_key: "ordered", table_column_label: "Ordered", table_column_type: "date_short" },
  { table_column_key: "total", table_column_label: "Total", table_column_type: "money" },
  { table_column_key: "$address.city", table_column_label: "City" },
];
const STATUSES = ["active", "prospect", "closed"];
const HOUR = 3_600_000;

function makeRows(count: number): HitDoc[] {
  const now = Date.now();
  return Array.from({ length: count }, (_, i) => ({
    _id: `row${i}`,
    document_number: `SO-${10001 + i}`,
    document_title: `Record number ${i}`,
    document_flagged: i % 17 === 0,
    next: i % 5 === 0 ? null : new Date(now + (i - 300) * HOUR).toISOString(),
    status: STATUSES[i % 3],
    company: { _id: `c${i % 40}`, document_title: `Company ${i % 40}` },
    ordered: new Date(now - i * 24 * HOUR).toISOString(),
    total: (i * 1234.5) % 100000,
    address: { city: ["Franklin", "Murfreesboro", "Nashville"][i % 3] },
  }));
}

// Runs inside the app's page (which has the app's style sheet), over it.
const stage = document.createElement("div");
stage.id = "stage";
stage.style.cssText = "position:fixed;inset:0;display:flex;z-index:100000;background:var(--white, #fff);";
document.body.appendChild(stage);

function layout(): void {
  // Reading a layout value makes the browser lay the table out now.
  void stage.offsetHeight;
}

function answer(rows: HitDoc[]) {
  return Promise.resolve({
    lookupDoc: { _id: "L", lookup_section: "Bench", lookup_entity: "contact", lookup_page: 0 },
    tableColumns: COLUMNS,
    results: { hits: rows, hits_pages: 1, hits_count: rows.length },
  });
}

/**
 * Resolves once the page's rows are drawn (checked after each DOM change):
 * the first row is there, and with it every row the table draws (all of
 * them by hand; those in view, when the lookup table draws a window).
 */
function rowsDrawn(): Promise<void> {
  const drawn = () => stage.querySelector("tbody tr[data-id=row0]") !== null;
  if (drawn()) return Promise.resolve();
  return new Promise((done) => {
    const observer = new MutationObserver(() => {
      if (drawn()) {
        observer.disconnect();
        done();
      }
    });
    observer.observe(stage, { childList: true, subtree: true });
  });
}

interface Mounted {
  config: ReturnType<typeof createConfigStore>;
  unmount: () => void;
}

function mountLookupTable(rows: HitDoc[]): Mounted {
  const backend = memoryStore({ systemEnv: "main", mainAccessToken: "bench" });
  const storage = createClientStorage(() => backend);
  const config = createConfigStore({ postFetch: () => answer(rows), log: () => undefined });
  const placement = createPlacementStore({ storage });
  const root = createRoot(stage);
  flushSync(() => {
    root.render(
      <WorkSpaceProvider store={placement} registry={createWorkspaceRegistry()}>
        <ConfigProvider store={config}>
          <div className="tile-view tile-view--cap-0">
            <div className="tile-view__data">
              <LookupTable onRowChosen={() => undefined} onNew={() => undefined} />
            </div>
          </div>
        </ConfigProvider>
      </WorkSpaceProvider>,
    );
  });
  return {
    config,
    unmount: () => {
      root.unmount();
    },
  };
}

/** How many rows the last table drew. */
let drawnRows = 0;

/** The lookup table: from the page's answer until its rows are laid out. */
async function lookupPage(count: number): Promise<number> {
  const rows = makeRows(count);
  const mounted = mountLookupTable(rows);
  layout();
  const start = performance.now();
  await mounted.config.setLookup({ lookup_section: "Bench", lookup_entity: "contact" });
  await rowsDrawn();
  layout();
  const ms = performance.now() - start;
  drawnRows = stage.querySelectorAll("tbody tr[data-id]").length;
  mounted.unmount();
  return ms;
}

function Content({ content }: { content: CellContent }) {
  switch (content.kind) {
    case "blank":
      return null;
    case "text":
      return content.text;
    case "tag":
      return <span className={`os-tag ${content.className}`.trimEnd()}>{content.text}</span>;
    default:
      return (
        <svg className="lk-icon" width="12" height="12" viewBox="0 0 16 16">
          <path d="M4 2h9l-2 3.5L13 9H4z" />
        </svg>
      );
  }
}

const features = tableFeatures({});
const helper = createColumnHelper<typeof features, HitDoc>();

/** The peer: TanStack Table's row model drawn through TanStack Virtual, as its guide shows. */
function PeerTable({ rows, width }: { rows: HitDoc[]; width: number }) {
  const visible = useMemo(() => tableColumnsFor(COLUMNS, width), [width]);
  const columns = useMemo(() => {
    const now = Date.now();
    return visible.map((column) =>
      helper.display({
        id: column.id,
        header: column.label,
        cell: ({ row }) => (
          <Content
            content={cellContent(column.def, row.original, {
              locked: false,
              flagged: undefined,
              narrow: false,
              now,
            })}
          />
        ),
      }),
    );
  }, [visible]);
  const table = useTable({ features, columns, data: rows, getRowId: (row) => row._id });
  const scrollRef = useRef<HTMLDivElement>(null);
  const model = table.getRowModel().rows;
  const virtualizer = useVirtualizer({
    count: model.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => 29,
    overscan: 5,
  });
  const items = virtualizer.getVirtualItems();
  const before = items[0]?.start ?? 0;
  const after = virtualizer.getTotalSize() - (items[items.length - 1]?.end ?? 0);
  return (
    <div className="tile-left">
      <div className="tile-left__header" />
      <div className="tile-left__body" ref={scrollRef}>
        <table className="ui-table os-data-table">
          <thead>
            {table.getHeaderGroups().map((group) => (
              <tr key={group.id}>
                {group.headers.map((header, index) => {
                  const column = visible[index];
                  return (
                    <th
                      key={header.id}
                      className={column?.className || undefined}
                      style={column?.headerWidth ? { width: column.headerWidth } : undefined}
                    >
                      <table.FlexRender header={header} />
                    </th>
                  );
                })}
              </tr>
            ))}
          </thead>
          <tbody>
            {before > 0 && (
              <tr className="lk-spacer" style={{ height: before }}>
                <td colSpan={visible.length} />
              </tr>
            )}
            {items.map((item) => {
              const row = model[item.index];
              if (!row) return null;
              return (
                <tr
                  key={row.id}
                  className="os-data-table__row"
                  data-id={row.id}
                  onClick={() => undefined}
                >
                  {row.getAllCells().map((cell, index) => {
                    const column = visible[index];
                    if (column && column.className !== "") {
                      return (
                        <td key={cell.id} className={column.className}>
                          <table.FlexRender cell={cell} />
                        </td>
                      );
                    }
                    return (
                      <td key={cell.id}>
                        <div className="lk-cell" style={{ maxWidth: column?.cellMaxWidth ?? 200 }}>
                          <table.FlexRender cell={cell} />
                        </div>
                      </td>
                    );
                  })}
                </tr>
              );
            })}
            {after > 0 && (
              <tr className="lk-spacer" style={{ height: after }}>
                <td colSpan={visible.length} />
              </tr>
            )}
          </tbody>
        </table>
      </div>
    </div>
  );
}

function mountPeer(rows: HitDoc[]): Mounted["unmount"] {
  const root = createRoot(stage);
  const width = Math.round(stage.getBoundingClientRect().width);
  flushSync(() => {
    root.render(
      <div className="tile-view tile-view--cap-0">
        <div className="tile-view__data">
          <PeerTable rows={rows} width={width} />
        </div>
      </div>,
    );
  });
  return () => {
    root.unmount();
  };
}

/** The peer: from the page's answer until its rows are laid out. */
async function peerPage(count: number): Promise<number> {
  const rows = makeRows(count);
  layout();
  const start = performance.now();
  const page = (await answer(rows)).results.hits;
  const unmount = mountPeer(page);
  await rowsDrawn();
  layout();
  const ms = performance.now() - start;
  drawnRows = stage.querySelectorAll("tbody tr[data-id]").length;
  unmount();
  return ms;
}

export interface ScrollSample {
  /** Frames where no row was under any of the sampled points. */
  blank: number;
  /** Frames where some sampled point showed no row. */
  gaps: number;
  /** Milliseconds between consecutive frames. */
  frames: number[];
}

/**
 * Scrolls the pane by `step` px a frame, down to the end and back, for
 * `count` frames. The scroll position moves in a task between frames, as
 * wheel input does; each frame is sampled in its animation-frame callback,
 * after the frame's scroll events and before its paint: what that frame
 * shows under three points of the pane.
 */
function scrollFrames(pane: HTMLElement, count: number, step: number): Promise<ScrollSample> {
  const box = pane.getBoundingClientRect();
  const x = box.left + 40;
  const ys = [0.35, 0.6, 0.9].map((part) => box.top + box.height * part);
  const rowAt = (y: number) => document.elementFromPoint(x, y)?.closest("tr[data-id]") != null;
  const sample: ScrollSample = { blank: 0, gaps: 0, frames: [] };
  let direction = 1;
  let last = -1;
  return new Promise((done) => {
    const tick = (time: number) => {
      if (last >= 0) {
        sample.frames.push(time - last);
        const shown = ys.filter(rowAt).length;
        if (shown === 0) sample.blank++;
        if (shown < ys.length) sample.gaps++;
      }
      last = time;
      if (sample.frames.length >= count) {
        done(sample);
        return;
      }
      requestAnimationFrame(tick);
      setTimeout(() => {
        const end = pane.scrollHeight - pane.clientHeight;
        let next = pane.scrollTop + direction * step;
        if (next >= end || next <= 0) {
          direction = -direction;
          next = Math.max(0, Math.min(end, next));
        }
        pane.scrollTop = next;
      }, 0);
    };
    requestAnimationFrame(tick);
  });
}

async function scroll(kind: Kind, count: number, frames: number, step: number): Promise<ScrollSample> {
  const rows = makeRows(count);
  let unmount: () => void;
  if (kind === "lookup") {
    const mounted = mountLookupTable(rows);
    await mounted.config.setLookup({ lookup_section: "Bench", lookup_entity: "contact" });
    unmount = mounted.unmount;
  } else {
    unmount = mountPeer(rows);
  }
  await rowsDrawn();
  const pane = stage.querySelector<HTMLElement>(".tile-left__body");
  if (!pane) throw new Error("no scrolling pane");
  await new Promise((settled) => requestAnimationFrame(settled));
  const sample = await scrollFrames(pane, frames, step);
  unmount();
  return sample;
}

type Kind = "lookup" | "peer";

declare global {
  interface Window {
    __lookupBench?: {
      page: (kind: Kind, count: number) => Promise<number>;
      drawnRows: () => number;
      scroll: (kind: Kind, count: number, frames: number, step: number) => Promise<ScrollSample>;
    };
  }
}

window.__lookupBench = {
  page: (kind, count) => (kind === "lookup" ? lookupPage(count) : peerPage(count)),
  drawnRows: () => drawnRows,
  scroll,
};
