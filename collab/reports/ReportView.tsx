// A report window's body: loads the report (again whenever its name or
// record changes), lays its blocks out on pages once they are measured,
// and puts its Export and save buttons in the window header's right slot.
// Ticks change the working copy; a dirty report makes closing ask first.

import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { loadCharts, needsChartLibrary } from "../../client/charts/Chart.tsx";
import { byteArg, invoke } from "../../client/host/index.ts";
import { useShowToast } from "../../client/toast/ToastProvider.tsx";
import type { SortState } from "../../client/ui/table/sorting.ts";
import { useConfigStore, type WindowController } from "../../records/index.ts";
import { blocksOf, footerTitle, layoutOf, type Block } from "./blocks.ts";
import { exportArea, exportPages, loadPageRenderer } from "./exportPages.ts";
import { columnWidths, frames, measureBlocks } from "./measure.ts";
import {
  availableHeight,
  BLOCK_GAP,
  FOOTER_HEIGHT,
  PAGE_WIDTH,
  paginate,
  type Measure,
  type Page,
} from "./paginate.ts";
import { BlockView, type BlockContext } from "./ReportBlocks.tsx";
import { ReportButtons } from "./ReportButtons.tsx";
import { createReportStore, isDirty, saveStateOf, type Report } from "./reportStore.ts";
import "./reports.css";

export const EXPORT_ERROR = "[ReportExport]";

interface Layout {
  blocks: readonly Block[];
  measures: ReadonlyMap<string, Measure>;
  widths: ReadonlyMap<string, readonly number[]>;
}

function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return "unknown error";
}

export default function ReportView({
  reportName,
  documentId,
  windowId,
  controller,
}: {
  reportName: string;
  documentId: string | null;
  /** Names the window's own export area. */
  windowId: string;
  controller?: WindowController | undefined;
}) {
  const { postFetch } = useConfigStore();
  const showToast = useShowToast();
  const [store] = useState(() => createReportStore({ postFetch }));
  const state = useSyncExternalStore(store.subscribe, store.getState);
  const { report, loading } = state;
  const root = useRef<HTMLDivElement>(null);

  useEffect(() => {
    void store.load(reportName, documentId);
  }, [store, reportName, documentId]);

  // The frame asks before closing while ticks are unsaved.
  const dirty = isDirty(state);
  const setSaveCtx = controller?.setSaveCtx;
  useEffect(() => {
    setSaveCtx?.({ hasUnsavedChanges: dirty, saving: state.saving, inactive: false, temp: false });
  }, [setSaveCtx, dirty, state.saving]);

  const onExport = useCallback(async () => {
    const element = root.current;
    const current = store.getState().report;
    if (element === null || current === null || store.getState().exporting) return;
    store.setExporting(true);
    try {
      const renderer = await loadPageRenderer();
      await exportPages({
        root: element,
        sandbox: exportArea(windowId),
        exportName: current.exportName,
        renderer,
        hand: (image) => byteArg(image),
        send: (args) => invoke("export_report_pdf", args),
      });
    } catch (error) {
      console.error(EXPORT_ERROR, error);
      showToast(`Export failed: ${errorText(error)}`, "error");
    } finally {
      store.setExporting(false);
    }
  }, [store, windowId, showToast]);

  // The window's export area goes with the window.
  useEffect(
    () => () => {
      document
        .querySelector(`.report-export-sandbox[data-owner="${CSS.escape(windowId)}"]`)
        ?.remove();
    },
    [windowId],
  );

  const setRightSlot = controller?.setRightSlot;
  const saveState = saveStateOf(state);
  const canSave = report?.canSave === true && state.local !== null;
  useEffect(() => {
    setRightSlot?.(
      <ReportButtons
        exporting={state.exporting}
        exportDisabled={state.exporting || loading || report === null}
        saveState={canSave ? saveState : null}
        onExport={() => void onExport()}
        onSave={() => void store.save()}
      />,
    );
  }, [setRightSlot, state.exporting, loading, report, canSave, saveState, onExport, store]);
  useEffect(() => () => setRightSlot?.(null), [setRightSlot]);

  let body;
  if (loading) body = <div className="report-view__status">Loading report…</div>;
  else if (report === null)
    body = <div className="report-view__status">Failed to load report.</div>;
  else
    body = (
      <ReportPages
        report={report}
        local={state.local}
        onTick={report.canSave ? store.tick : null}
      />
    );
  return (
    <div className="report-view" ref={root} data-report-name={reportName}>
      {body}
    </div>
  );
}

function ReportPages({
  report,
  local,
  onTick,
}: {
  report: Report;
  local: BlockContext["local"];
  onTick: BlockContext["onTick"];
}) {
  const blocks = useMemo(() => blocksOf(report.sections), [report]);
  const padding = report.pagePadding;
  const available = availableHeight(padding, report.showFooter);
  const contentWidth = PAGE_WIDTH - 2 * padding;
  const [sorts, setSorts] = useState<Readonly<Record<string, SortState | null>>>({});
  const [layout, setLayout] = useState<Layout | null>(null);
  const column = useRef<HTMLDivElement>(null);

  // Measure once laid out with the fonts and any charts in place; again when the report or a sort changes.
  useEffect(() => {
    const run = { cancelled: false };
    void (async () => {
      if (blocks.some((block) => block.kind === "chart" && needsChartLibrary(block.chart.type))) {
        await loadCharts();
      }
      await document.fonts.ready;
      await frames(2);
      const element = column.current;
      if (run.cancelled || element === null) return;
      const widths = new Map<string, readonly number[]>();
      for (const block of blocks)
        if (block.kind === "table") widths.set(block.id, columnWidths(element, block.id));
      setLayout({ blocks, measures: measureBlocks(element, blocks), widths });
    })();
    return () => {
      run.cancelled = true;
    };
  }, [blocks, sorts, padding]);

  const pages = useMemo(
    () =>
      layout !== null && layout.blocks === blocks
        ? paginate(blocks.map(layoutOf), layout.measures, available)
        : null,
    [layout, blocks, available],
  );

  const ctx: BlockContext = {
    contentWidth,
    local,
    onTick,
    sortOf: (id) => {
      if (Object.hasOwn(sorts, id)) return sorts[id] ?? null;
      const block = blocks.find((b) => b.id === id);
      return block?.kind === "table" ? block.table.initialSort : null;
    },
    setSort: (id, sort) => {
      setSorts((current) => ({ ...current, [id]: sort }));
    },
    widthsOf: (id) => layout?.widths.get(id),
  };
  const byId = new Map(blocks.map((block) => [block.id, block]));
  const footer = footerTitle(blocks, report.title);

  return (
    <>
      <div
        className="report-measure"
        ref={column}
        aria-hidden="true"
        style={{ width: PAGE_WIDTH, padding }}
      >
        {blocks.map((block, index) => (
          <div
            key={block.id}
            className="report-block"
            data-block-id={block.id}
            style={{ marginTop: index === 0 || block.noGap ? 0 : BLOCK_GAP }}
          >
            <BlockView block={block} ctx={{ ...ctx, widthsOf: () => undefined }} />
          </div>
        ))}
      </div>
      {pages === null ? (
        <div className="report-view__status">Loading report…</div>
      ) : (
        pages.map((page, index) => (
          <ReportPage
            key={index}
            page={page}
            number={index + 1}
            padding={padding}
            showFooter={report.showFooter}
            footer={footer}
            byId={byId}
            ctx={ctx}
          />
        ))
      )}
    </>
  );
}

function ReportPage({
  page,
  number,
  padding,
  showFooter,
  footer,
  byId,
  ctx,
}: {
  page: Page;
  number: number;
  padding: number;
  showFooter: boolean;
  footer: string;
  byId: ReadonlyMap<string, Block>;
  ctx: BlockContext;
}) {
  return (
    <div
      className={`report-page${page.tooTall ? " report-page--too-tall" : ""}`}
      data-page={number}
      style={{ padding, paddingBottom: padding + (showFooter ? FOOTER_HEIGHT : 0) }}
    >
      <div className="report-page__content">
        {page.items.map((item, index) => {
          const block = byId.get(item.id);
          if (!block) return null;
          return (
            <div
              key={`${item.id}:${item.slice?.from ?? 0}`}
              className="report-block"
              data-block-id={item.id}
              style={{ marginTop: index === 0 || block.noGap ? 0 : BLOCK_GAP }}
            >
              <BlockView block={block} slice={item.slice} ctx={ctx} />
            </div>
          );
        })}
      </div>
      {showFooter && (
        <div
          className="report-page__footer"
          style={{ left: padding, right: padding, bottom: padding }}
        >
          <span>{footer}</span>
          <span>{number}</span>
        </div>
      )}
    </div>
  );
}
