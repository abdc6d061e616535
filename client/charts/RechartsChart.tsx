// The axis, polar and treemap charts, drawn with recharts. This module is
// the heavy one: Chart.tsx loads it by dynamic import the first time a chart
// of these types renders. Every chart has a fixed width and height (no
// measuring container) and no animation, so a page image taken once it has
// rendered holds the whole chart.

import type { ReactNode } from "react";
import {
  Area,
  AreaChart,
  Bar,
  BarChart,
  CartesianGrid,
  PolarAngleAxis,
  PolarGrid,
  PolarRadiusAxis,
  Radar,
  RadarChart,
  ReferenceLine,
  Tooltip,
  Treemap,
  XAxis,
  YAxis,
  type TooltipContentProps,
  type TreemapNode,
} from "recharts";
import {
  domainPair,
  insetTile,
  lineDomain,
  plainText,
  seriesColor,
  TILE_RADIUS,
  tileShowsName,
  treeItems,
  wholeTick,
  withSeparators,
} from "./chartRules.ts";

export type RechartsType = "line" | "radar" | "bar" | "stack" | "tree";

export interface RechartsChartProps {
  type: RechartsType;
  settings: Readonly<Record<string, unknown>>;
  width: number;
  height: number;
}

type Datum = Record<string, unknown>;

const AXIS_TICK = { fontSize: 10, fill: "#9ca3af" };
const GUIDES = <CartesianGrid strokeDasharray="4 4" vertical={false} stroke="#e5e7eb" />;
const TARGET_COLOR = "#1F2222";
const LABEL_AXIS = <XAxis dataKey="label" tick={AXIS_TICK} tickLine={false} axisLine={false} />;

/** The value axis of the bar charts: whole counts with separators, in `domain` when given. */
function countAxis(domain: readonly [number, number] | null) {
  return (
    <YAxis
      {...(domain ? { domain: [domain[0], domain[1]] } : {})}
      allowDecimals={false}
      tickFormatter={withSeparators}
      tick={AXIS_TICK}
      tickLine={false}
      axisLine={false}
    />
  );
}

function dataOf(settings: Readonly<Record<string, unknown>>): Datum[] {
  const data = settings.data;
  return Array.isArray(data)
    ? data.filter((d): d is Datum => typeof d === "object" && d !== null)
    : [];
}

function finite(value: unknown): number | null {
  return typeof value === "number" && Number.isFinite(value) ? value : null;
}

function TooltipBox({ title, children }: { title: ReactNode; children: ReactNode }) {
  return (
    <div className="chart-tooltip">
      <div className="chart-tooltip__title">{title}</div>
      {children}
    </div>
  );
}

/** Label as title, the value with separators and the word "Records". */
function recordsTooltip({ active, payload, label }: TooltipContentProps) {
  const entry = payload[0];
  if (!active || entry === undefined) return null;
  const datum = entry.payload as Datum | undefined;
  return (
    <TooltipBox title={plainText(datum?.label ?? label)}>
      <div>{withSeparators(entry.value)} Records</div>
    </TooltipBox>
  );
}

function LineView({ settings, width, height }: Omit<RechartsChartProps, "type">) {
  const data = dataOf(settings);
  const target = settings.target === undefined ? 95 : finite(settings.target);
  const domain =
    domainPair(settings.yDomain) ??
    lineDomain(
      data.map((d) => d.value),
      target,
    );
  const color = seriesColor(0);
  return (
    <AreaChart
      width={width}
      height={height}
      data={data}
      margin={{ top: 8, right: 12, bottom: 0, left: -12 }}
    >
      {GUIDES}
      {LABEL_AXIS}
      <YAxis
        domain={[domain[0], domain[1]]}
        allowDecimals={false}
        tickFormatter={wholeTick}
        tick={AXIS_TICK}
        tickLine={false}
        axisLine={false}
      />
      <Tooltip content={recordsTooltip} isAnimationActive={false} />
      <Area
        type="monotone"
        dataKey="value"
        stroke={color.stroke}
        strokeWidth={2}
        fill={color.stroke}
        fillOpacity={0.15}
        isAnimationActive={false}
      />
      {target !== null && (
        <ReferenceLine
          y={target}
          stroke={TARGET_COLOR}
          strokeWidth={1.5}
          ifOverflow="extendDomain"
        />
      )}
    </AreaChart>
  );
}

function RadarView({ settings, width, height }: Omit<RechartsChartProps, "type">) {
  const color = seriesColor(0);
  const name = typeof settings.valueLabel === "string" ? settings.valueLabel : "Score";
  return (
    <RadarChart width={width} height={height} data={dataOf(settings)} outerRadius="72%">
      <PolarGrid gridType="polygon" stroke="#e5e7eb" />
      <PolarAngleAxis dataKey="label" tick={AXIS_TICK} />
      <PolarRadiusAxis
        tick={AXIS_TICK}
        tickFormatter={wholeTick}
        axisLine={false}
        allowDecimals={false}
      />
      <Tooltip content={recordsTooltip} isAnimationActive={false} />
      <Radar
        name={name}
        dataKey="value"
        stroke={color.stroke}
        fill={color.stroke}
        fillOpacity={0.15}
        isAnimationActive={false}
      />
    </RadarChart>
  );
}

function BarView({ settings, width, height }: Omit<RechartsChartProps, "type">) {
  const color = seriesColor(0);
  const barKey = typeof settings.barKey === "string" ? settings.barKey : "value";
  const target = finite(settings.target);
  const domain = domainPair(settings.yDomain);
  return (
    <BarChart
      width={width}
      height={height}
      data={dataOf(settings)}
      margin={{ top: 8, right: 12, bottom: 0, left: 0 }}
    >
      {GUIDES}
      {LABEL_AXIS}
      {countAxis(domain)}
      <Tooltip content={recordsTooltip} cursor={{ fill: "#f3f4f6" }} isAnimationActive={false} />
      <Bar
        dataKey={barKey}
        fill={color.fill}
        stroke={color.stroke}
        radius={[4, 4, 0, 0]}
        isAnimationActive={false}
      />
      {target !== null && (
        <ReferenceLine
          y={target}
          stroke={TARGET_COLOR}
          strokeDasharray="4 4"
          ifOverflow="extendDomain"
        />
      )}
    </BarChart>
  );
}

interface StackKey {
  key: string;
  label: string;
}

function stackKeys(value: unknown): StackKey[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((raw): StackKey[] => {
    if (typeof raw === "string") return [{ key: raw, label: raw }];
    if (typeof raw !== "object" || raw === null) return [];
    const entry = raw as Record<string, unknown>;
    if (typeof entry.key !== "string") return [];
    return [{ key: entry.key, label: typeof entry.label === "string" ? entry.label : entry.key }];
  });
}

function StackView({ settings, width, height }: Omit<RechartsChartProps, "type">) {
  const keys = stackKeys(settings.keys);
  const stackId = typeof settings.stackId === "string" ? settings.stackId : "s1";
  const domain = domainPair(settings.yDomain);
  const stackTooltip = ({ active, payload, label }: TooltipContentProps) => {
    if (!active || payload.length === 0) return null;
    const rows = keys
      .map((key, index) => {
        const datum = payload[0]?.payload as Datum | undefined;
        return { ...key, index, value: finite(datum?.[key.key]) ?? 0 };
      })
      .sort((a, b) => b.value - a.value);
    return (
      <TooltipBox title={plainText(label)}>
        {rows.map((row) => (
          <div key={row.key} className="chart-tooltip__row">
            <span
              className="chart-tooltip__dot"
              style={{ background: seriesColor(row.index).stroke }}
            />
            {row.label}: {withSeparators(row.value)}
          </div>
        ))}
      </TooltipBox>
    );
  };
  return (
    <BarChart
      width={width}
      height={height}
      data={dataOf(settings)}
      margin={{ top: 8, right: 12, bottom: 0, left: 0 }}
    >
      {GUIDES}
      {LABEL_AXIS}
      {countAxis(domain)}
      <Tooltip content={stackTooltip} cursor={{ fill: "#f3f4f6" }} isAnimationActive={false} />
      {keys.map((key, index) => {
        const color = seriesColor(index);
        return (
          <Bar
            key={key.key}
            dataKey={key.key}
            name={key.label}
            stackId={stackId}
            fill={color.fill}
            stroke={color.stroke}
            radius={index === keys.length - 1 ? [4, 4, 0, 0] : 0}
            isAnimationActive={false}
          />
        );
      })}
    </BarChart>
  );
}

function Tile(node: TreemapNode) {
  if (node.depth !== 1) return <g />;
  const tile = insetTile(node.x, node.y, node.width, node.height);
  const color = seriesColor(node.index);
  return (
    <g>
      <rect
        x={tile.x}
        y={tile.y}
        width={tile.width}
        height={tile.height}
        rx={TILE_RADIUS}
        ry={TILE_RADIUS}
        fill={color.fill}
        stroke={color.stroke}
      />
      {tileShowsName(tile.width, tile.height) && (
        <text x={tile.x + 14} y={tile.y + 24} fontSize={12} fill="#1f2937">
          {node.name}
        </text>
      )}
    </g>
  );
}

function exposureTooltip({ active, payload }: TooltipContentProps) {
  const entry = payload[0];
  if (!active || entry === undefined) return null;
  const datum = entry.payload as Datum | undefined;
  return (
    <TooltipBox title={plainText(datum?.name ?? entry.name)}>
      <div>${withSeparators(entry.value)} Exposure</div>
    </TooltipBox>
  );
}

function TreeView({ settings, width, height }: Omit<RechartsChartProps, "type">) {
  return (
    <Treemap
      width={width}
      height={height}
      data={treeItems(dataOf(settings)).map((item) => ({ ...item }))}
      dataKey="value"
      nameKey="name"
      content={Tile}
      isAnimationActive={false}
    >
      <Tooltip content={exposureTooltip} isAnimationActive={false} />
    </Treemap>
  );
}

export default function RechartsChart({ type, ...rest }: RechartsChartProps) {
  switch (type) {
    case "line":
      return <LineView {...rest} />;
    case "radar":
      return <RadarView {...rest} />;
    case "bar":
      return <BarView {...rest} />;
    case "stack":
      return <StackView {...rest} />;
    case "tree":
      return <TreeView {...rest} />;
  }
}
