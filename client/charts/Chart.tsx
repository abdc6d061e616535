// A chart by type, as reports and the administration dashboard draw them:
// `bar_os` as a plain-SVG strip; `line`, `radar`, `bar`, `stack` and `tree`
// through recharts, whose module loads by dynamic import the first time one
// of them renders (the first screen carries none of it). The chart's box
// has its final size from the start, so a layout measured while the module
// loads stays right; `loadCharts` lets a caller wait until it has come.

import { lazy, Suspense } from "react";
import { BarStrip } from "./BarStrip.tsx";
import type { RechartsType } from "./RechartsChart.tsx";
import "./charts.css";

const DEFAULT_HEIGHTS: Record<RechartsType, number> = {
  line: 220,
  radar: 260,
  bar: 220,
  stack: 240,
  tree: 260,
};

let loading: Promise<typeof import("./RechartsChart.tsx")> | null = null;

/** Loads the chart library once; resolves when charts can draw at once. */
export function loadCharts(): Promise<unknown> {
  loading ??= import("./RechartsChart.tsx");
  return loading;
}

const RechartsChart = lazy(() => loadCharts() as Promise<typeof import("./RechartsChart.tsx")>);

function isRechartsType(type: string): type is RechartsType {
  return Object.hasOwn(DEFAULT_HEIGHTS, type);
}

/** Whether `type` is a chart this module draws. */
export function isChartType(type: string): boolean {
  return type === "bar_os" || isRechartsType(type);
}

/** Whether drawing `type` needs the chart library. */
export function needsChartLibrary(type: string): boolean {
  return isRechartsType(type);
}

function numberOr(value: unknown, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) && value > 0 ? value : fallback;
}

function textOf(value: unknown): string | undefined {
  return typeof value === "string" ? value : undefined;
}

export function Chart({
  type,
  settings,
  width,
}: {
  type: string;
  settings: Readonly<Record<string, unknown>>;
  /** The width to draw at, in pixels. */
  width: number;
}) {
  if (type === "bar_os") {
    const gap = settings.gap;
    return (
      <div className="chart" data-chart-type={type}>
        <BarStrip
          bars={Array.isArray(settings.bars) ? (settings.bars as unknown[]) : []}
          height={numberOr(settings.height, 80)}
          barWidth={numberOr(settings.barWidth, 3)}
          {...(typeof gap === "number" ? { gap } : {})}
          showTrack={settings.showTrack === true}
          xStart={textOf(settings.xStart)}
          xEnd={textOf(settings.xEnd)}
        />
      </div>
    );
  }
  if (!isRechartsType(type)) return null;
  const height = numberOr(settings.height, DEFAULT_HEIGHTS[type]);
  return (
    <div className="chart" data-chart-type={type} style={{ width, height }}>
      <Suspense fallback={null}>
        <RechartsChart type={type} settings={settings} width={width} height={height} />
      </Suspense>
    </div>
  );
}
