// The lookup table of the data column: the toolbar (menu of reports and
// view styles, filter button, "new"), the page of rows with its measured
// pane width, the pager with its typed page box, the loading and empty
// states, and the filter overlay.

import {
  startTransition,
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
} from "react";
import { flushSync } from "react-dom";
import { usePressOutside } from "../../client/ui/usePressOutside.ts";
import { useConfigSelector, useConfigStore } from "../config/ConfigProvider.tsx";
import type { HitDoc } from "../config/types.ts";
import { useWorkSpaceActions, useWorkSpaceState } from "../placement/WorkSpaceProvider.tsx";
import type { PlacementState } from "../placement/types.ts";
import { isNarrowPane } from "./cellRules.ts";
import { tableColumnsFor } from "./columns.ts";
import { FilterOverlay } from "./FilterOverlay.tsx";
import { activeFilterCount } from "./filterDraft.ts";
import { ChevronIcon, MenuIcon, SearchIcon } from "./icons.tsx";
import { LookupRow } from "./LookupRow.tsx";
import { ESTIMATED_ROW_HEIGHT, NEAR_OVERSCAN_ROWS, rowWindow, windowAnchor } from "./rowWindow.ts";
import { toolbarMenuEntries } from "./toolbarMenu.ts";

export interface LookupTableProps {
  onRowChosen: (row: HitDoc) => void;
  onNew: () => void;
  /** Counts row renders (tests and the benchmark). */
  onRowRender?: (id: string) => void;
}

/** Where the row window stands: a scroll position, and whether it overscans by a screenful or just a few rows. */
export interface WindowView {
  top: number;
  wide: boolean;
}

/**
 * The size of the scrolling pane behind the returned ref, followed as it
 * changes, and the row window's place; the size is null until measured.
 * Measured before the first paint, so rows are drawn once with the right
 * columns. A scroll that reaches a new step of the window renders the rows
 * in view (and a few more) at once, inside the scroll event, so the frame
 * that shows the new position shows its rows; the screenful of overscan
 * follows as a transition, which a next scroll may cut short.
 */
export function usePaneMetrics<E extends HTMLElement>(rowHeight: number) {
  const [width, setWidth] = useState<number | null>(null);
  const [height, setHeight] = useState<number | null>(null);
  const [view, setView] = useState<WindowView>({ top: 0, wide: true });
  const ref = useRef<E>(null);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    let measuredHeight: number | null = null;
    let shownAnchor = -1;
    const measure = () => {
      const box = element.getBoundingClientRect();
      measuredHeight = box.height > 0 ? Math.round(box.height) : null;
      setWidth(box.width > 0 ? Math.round(box.width) : null);
      setHeight(measuredHeight);
    };
    const follow = (now: boolean) => {
      const anchor = windowAnchor(element.scrollTop, measuredHeight, rowHeight);
      if (anchor === shownAnchor) return;
      shownAnchor = anchor;
      if (now) {
        const top = element.scrollTop;
        flushSync(() => {
          setView({ top, wide: false });
        });
      }
      startTransition(() => {
        setView({ top: anchor, wide: true });
      });
    };
    const onScroll = () => {
      follow(true);
    };
    const onResize = () => {
      measure();
      follow(false);
    };
    measure();
    follow(false);
    element.addEventListener("scroll", onScroll, { passive: true });
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(onResize);
    observer?.observe(element);
    return () => {
      element.removeEventListener("scroll", onScroll);
      observer?.disconnect();
    };
  }, [rowHeight]);
  return [{ width, height, view }, ref] as const;
}

/** The time, moved on once a minute while `ticking` (next-contact urgency follows it). */
function useMinuteClock(ticking: boolean): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!ticking) return;
    const timer = setInterval(() => {
      setNow(Date.now());
    }, 60_000);
    return () => {
      clearInterval(timer);
    };
  }, [ticking]);
  return now;
}

const selectDockLeft = (state: PlacementState) => state.dockLeft;
const selectDockRight = (state: PlacementState) => state.dockRight;
const selectFloats = (state: PlacementState) => state.floats;

/** Ids of the open documents: both docks and every floating window not minimized. */
function useOpenDocumentIds(): ReadonlySet<string> {
  const left = useWorkSpaceState(selectDockLeft);
  const right = useWorkSpaceState(selectDockRight);
  const floats = useWorkSpaceState(selectFloats);
  return useMemo(() => {
    const ids = new Set<string>();
    if (left) ids.add(left.documentId);
    if (right) ids.add(right.documentId);
    for (const win of floats) if (!win.minimized) ids.add(win.id);
    return ids;
  }, [left, right, floats]);
}

export function LookupTable({ onRowChosen, onNew, onRowRender }: LookupTableProps) {
  const store = useConfigStore();
  const loading = useConfigSelector((s) => s.loadingMain);
  const notFound = useConfigSelector((s) => s.hitNotFound);
  const rows = useConfigSelector((s) => s.hitDocs);
  const pages = useConfigSelector((s) => s.hitPages);
  const columns = useConfigSelector((s) => s.tableColumns);
  const filters = useConfigSelector((s) => s.tableFilters);
  const filterDoc = useConfigSelector((s) => s.filterDoc);
  const lockedDocs = useConfigSelector((s) => s.lockedDocs);
  const flaggedDocs = useConfigSelector((s) => s.flaggedDocs);
  const entity = useConfigSelector((s) => s.lookupDoc.lookup_entity);

  const [rowHeight, setRowHeight] = useState(ESTIMATED_ROW_HEIGHT);
  const [pane, paneRef] = usePaneMetrics<HTMLDivElement>(rowHeight);
  const paneWidth = pane.width;
  const tbody = useRef<HTMLTableSectionElement>(null);
  // A new page draws the rows in view first and its overscan right after.
  const pageKey = `${rows.length}:${rows[0]?._id ?? ""}`;
  const [widePage, setWidePage] = useState(pageKey);
  useEffect(() => {
    startTransition(() => {
      setWidePage(pageKey);
    });
  }, [pageKey]);
  const shown =
    pane.view.wide && widePage === pageKey
      ? rowWindow(rows.length, pane.view.top, pane.height, rowHeight)
      : rowWindow(rows.length, pane.view.top, pane.height, rowHeight, NEAR_OVERSCAN_ROWS);
  // The window's spacers need the real row height; take it from a drawn row.
  useLayoutEffect(() => {
    const drawn = tbody.current?.querySelector("tr[data-id]");
    const height = drawn?.getBoundingClientRect().height ?? 0;
    if (height > 0 && Math.abs(height - rowHeight) > 0.5) setRowHeight(height);
  }, [rows, rowHeight]);
  const [filterOpen, setFilterOpen] = useState(false);
  const visible = tableColumnsFor(columns, paneWidth);
  const narrow = isNarrowPane(paneWidth);
  const now = useMinuteClock(visible.some((column) => column.kind === "next_contact"));
  const openIds = useOpenDocumentIds();

  // Stable, so rows that did not change skip their render.
  const chosen = useRef(onRowChosen);
  useLayoutEffect(() => {
    chosen.current = onRowChosen;
  }, [onRowChosen]);
  const onChoose = useCallback((row: HitDoc) => {
    chosen.current(row);
  }, []);

  const filterCount = activeFilterCount(filterDoc);

  return (
    <div className="tile-left">
      <div className="tile-left__header">
        <ToolbarMenu />
        {filters.length > 0 && (
          <button
            type="button"
            className={
              filterCount > 0 ? "os-btn lk-filter-btn os-bg--dark" : "os-btn lk-filter-btn"
            }
            aria-label="Filter"
            data-active-filters={filterCount}
            onClick={() => {
              setFilterOpen(true);
            }}
          >
            <SearchIcon />
          </button>
        )}
        <div className="tile-left__spacer" />
        {entity !== undefined && entity !== "" && (
          <button type="button" className="os-btn os-bg--dark lk-new-btn" onClick={onNew}>
            new
          </button>
        )}
      </div>
      <div className="tile-left__body" ref={paneRef}>
        {loading ? (
          <div className="lk-status">Loading…</div>
        ) : notFound ? (
          <div className="lk-status">
            <div>No Results Found</div>
            <button
              type="button"
              className="os-btn lk-clear-btn"
              onClick={() => {
                void store.clearFilter();
              }}
            >
              clear filter
            </button>
          </div>
        ) : (
          <table className="ui-table os-data-table">
            <thead>
              <tr>
                {visible.map((column) => (
                  <th
                    key={column.id}
                    className={column.className || undefined}
                    style={column.headerWidth === null ? undefined : { width: column.headerWidth }}
                  >
                    {column.label}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody ref={tbody}>
              {shown.before > 0 && (
                <tr className="lk-spacer" aria-hidden="true" style={{ height: shown.before }}>
                  <td colSpan={visible.length} />
                </tr>
              )}
              {rows.slice(shown.start, shown.end).map((row) => {
                const id = row._id;
                return (
                  <LookupRow
                    key={id}
                    row={row}
                    columns={visible}
                    narrow={narrow}
                    now={now}
                    locked={Object.hasOwn(lockedDocs, id)}
                    flagged={Object.hasOwn(flaggedDocs, id) ? Boolean(flaggedDocs[id]) : undefined}
                    active={openIds.has(id)}
                    onChoose={onChoose}
                    onRender={onRowRender}
                  />
                );
              })}
              {shown.after > 0 && (
                <tr className="lk-spacer" aria-hidden="true" style={{ height: shown.after }}>
                  <td colSpan={visible.length} />
                </tr>
              )}
            </tbody>
          </table>
        )}
      </div>
      {pages > 1 && <Pager pages={pages} />}
      {filterOpen && filters.length > 0 && (
        <FilterOverlay
          onClose={() => {
            setFilterOpen(false);
          }}
        />
      )}
    </div>
  );
}

function Pager({ pages }: { pages: number }) {
  const store = useConfigStore();
  const input = useConfigSelector((s) => s.currentPageInput);
  return (
    <div className="lk-pager">
      <button
        type="button"
        className="os-btn os-btn--muted lk-pager__back"
        aria-label="Previous page"
        onClick={() => {
          void store.paging(-1);
        }}
      >
        <ChevronIcon direction="left" />
      </button>
      <input
        className="os-input lk-pager__input"
        aria-label="Page"
        value={input}
        onChange={(event) => {
          store.setCurrentPageInput(event.target.value);
        }}
        onKeyDown={(event) => {
          if (event.key === "Enter") void store.navigateToPage();
        }}
        onBlur={() => {
          void store.navigateToPage();
        }}
      />
      <span>of</span>
      <span className="lk-pager__pages">{pages}</span>
      <button
        type="button"
        className="os-btn os-btn--muted lk-pager__forward"
        aria-label="Next page"
        onClick={() => {
          void store.paging(1);
        }}
      >
        <ChevronIcon direction="right" />
      </button>
    </div>
  );
}

/** The toolbar's menu: the entity's reports and its view styles. */
export function ToolbarMenu() {
  const store = useConfigStore();
  const { openReport } = useWorkSpaceActions();
  const reports = useConfigSelector((s) => s.tableReports);
  const viewTypes = useConfigSelector((s) => s.vantleViewTypes);
  const current = useConfigSelector((s) => s.currentViewStyle);
  const [open, setOpen] = useState(false);
  const closeMenu = useCallback(() => {
    setOpen(false);
  }, []);
  const area = useRef<HTMLDivElement>(null);
  const entries = useMemo(
    () => toolbarMenuEntries(reports, viewTypes, current),
    [reports, viewTypes, current],
  );

  usePressOutside(area, open, closeMenu);

  return (
    <div className="lk-menu" ref={area}>
      <button
        type="button"
        className="os-btn lk-menu__btn"
        aria-label="Lookup menu"
        aria-expanded={open}
        onClick={() => {
          setOpen((was) => !was);
        }}
      >
        <MenuIcon />
      </button>
      {open && (
        <div className="os-popover lk-menu__panel" role="menu">
          {entries.length === 0 && <div className="lk-menu__none">No reports</div>}
          {entries.map((entry) => {
            if (entry.kind === "separator") return <div key={entry.id} className="lk-menu__sep" />;
            const active = entry.kind === "view" && entry.active;
            return (
              <button
                key={entry.id}
                type="button"
                role="menuitem"
                className={
                  active ? "os-popover-option os-popover-option--active" : "os-popover-option"
                }
                onClick={() => {
                  setOpen(false);
                  if (entry.kind === "report") openReport(entry.reportName, null, entry.title);
                  else void store.switchViewStyle(entry.style);
                }}
              >
                {entry.kind === "report" ? entry.title : entry.label}
              </button>
            );
          })}
        </div>
      )}
    </div>
  );
}
