// The four storage cards of the resources page, worked out from the
// resources answer: title, used and total, the bar's segments and the table
// rows. Also the segment bar's rules: widths, colours, hover texts and the
// highlight of one row's share.

import type { Segment, SystemResources, Tone } from "./decode.ts";
import { formatSize, NONE } from "./formats.ts";

export const HOST_SYSTEM = "Host System";

/** Labels of the rows that stand for free space: on the bar, not in the table. */
const FREE_LABELS = new Set(["Unused", "Unallocated"]);

export interface CardRow {
  /** The project name or service key its bar segments carry as `baseKey`. */
  key: string;
  label: string;
  bytes: number;
  /** The used column's text. */
  used: string;
  /** The allocated column's text; only memory rows have one. */
  allocated: string | undefined;
  percent: number | undefined;
}

export interface StorageCard {
  id: "host-storage" | "host-memory" | "stack-storage" | "stack-memory";
  title: string;
  usedBytes: number;
  totalBytes: number;
  segments: Segment[];
  /** Every row with bytes, largest first (free-space rows included). */
  rows: CardRow[];
}

/** The `percent` of the bar's `used` segment of `key`, if there is one. */
export function segmentPercent(bar: readonly Segment[], key: string): number | undefined {
  return bar.find((segment) => segment.baseKey === key && segment.tone === "used")?.percent;
}

interface RowInput {
  key: string;
  label: string;
  bytes: number | undefined;
  allocated?: string;
  percent: number | undefined;
}

/** Rows with bytes above 0, largest first. */
function cardRows(inputs: readonly RowInput[]): CardRow[] {
  return inputs
    .filter((input): input is RowInput & { bytes: number } => (input.bytes ?? 0) > 0)
    .map((input) => ({
      key: input.key,
      label: input.label,
      bytes: input.bytes,
      used: formatSize(input.bytes),
      allocated: input.allocated,
      percent: input.percent,
    }))
    .sort((a, b) => b.bytes - a.bytes);
}

/** The rows the card's table lists: free-space rows are left out. */
export function listedRows(rows: readonly CardRow[]): CardRow[] {
  return rows.filter((row) => !FREE_LABELS.has(row.label));
}

/** Whether the table has an allocated column. */
export function hasAllocatedColumn(rows: readonly CardRow[]): boolean {
  return rows.some((row) => row.allocated !== undefined);
}

const EMPTY: SystemResources = {
  host: {
    storage: {
      usedBytes: undefined,
      totalBytes: undefined,
      systemUsedBytes: undefined,
      systemUsedPercent: undefined,
      bar: [],
    },
    memory: {
      usedBytes: undefined,
      totalBytes: undefined,
      systemUsedBytes: undefined,
      systemUsedPercent: undefined,
      bar: [],
    },
  },
  stack: {
    projectName: undefined,
    storage: { bytes: undefined, barTotalBytes: undefined, bar: [] },
    memory: { usageBytes: undefined, allocatedBytes: undefined, barTotalBytes: undefined, bar: [] },
    services: [],
  },
  projects: [],
};

/** The four cards in order; without resources (none yet, or a failure) all read 0 of 0. */
export function storageCards(resources: SystemResources | null): StorageCard[] {
  const { host, stack, projects } = resources ?? EMPTY;
  const stackName = (stack.projectName ?? "STACK").toUpperCase();
  const hostSystem = (bytes: number | undefined, percent: number | undefined, memory: boolean) =>
    (bytes ?? 0) > 0
      ? [
          {
            key: HOST_SYSTEM,
            label: HOST_SYSTEM,
            bytes,
            percent,
            ...(memory ? { allocated: NONE } : {}),
          },
        ]
      : [];
  const serviceKey = (service: { key: string | undefined; service: string | undefined }) =>
    service.key ?? service.service ?? "";

  return [
    {
      id: "host-storage",
      title: "HOST STORAGE",
      usedBytes: host.storage.usedBytes ?? 0,
      totalBytes: host.storage.totalBytes ?? 0,
      segments: host.storage.bar,
      rows: cardRows([
        ...projects.map((project) => ({
          key: project.projectName ?? "",
          label: project.projectName ?? NONE,
          bytes: project.storageBytes,
          percent: segmentPercent(host.storage.bar, project.projectName ?? ""),
        })),
        ...hostSystem(host.storage.systemUsedBytes, host.storage.systemUsedPercent, false),
      ]),
    },
    {
      id: "host-memory",
      title: "HOST MEMORY",
      usedBytes: host.memory.usedBytes ?? 0,
      totalBytes: host.memory.totalBytes ?? 0,
      segments: host.memory.bar,
      rows: cardRows([
        ...projects.map((project) => ({
          key: project.projectName ?? "",
          label: project.projectName ?? NONE,
          bytes: project.memoryUsageBytes,
          allocated: formatSize(project.memoryAllocatedBytes),
          percent: segmentPercent(host.memory.bar, project.projectName ?? ""),
        })),
        ...hostSystem(host.memory.systemUsedBytes, host.memory.systemUsedPercent, true),
      ]),
    },
    {
      id: "stack-storage",
      title: `${stackName} STORAGE`,
      usedBytes: stack.storage.bytes ?? 0,
      totalBytes: stack.storage.barTotalBytes ?? stack.storage.bytes ?? 0,
      segments: stack.storage.bar,
      rows: cardRows(
        stack.services.map((service) => ({
          key: serviceKey(service),
          label: service.service ?? NONE,
          bytes: service.storageBytes,
          percent: segmentPercent(stack.storage.bar, serviceKey(service)),
        })),
      ),
    },
    {
      id: "stack-memory",
      title: `${stackName} MEMORY`,
      usedBytes: stack.memory.usageBytes ?? 0,
      totalBytes:
        stack.memory.barTotalBytes ?? stack.memory.allocatedBytes ?? host.memory.totalBytes ?? 0,
      segments: stack.memory.bar,
      rows: cardRows(
        stack.services.map((service) => ({
          key: serviceKey(service),
          label: service.service ?? NONE,
          bytes: service.memoryUsageBytes,
          allocated: formatSize(service.memoryAllocatedBytes),
          percent: segmentPercent(stack.memory.bar, serviceKey(service)),
        })),
      ),
    },
  ];
}

/** A row's percentage column: the number and "%", or "—". */
export function percentText(percent: number | undefined): string {
  return percent === undefined ? NONE : `${String(percent)}%`;
}

/** A segment's width as a share of the bar: negative or absent is 0. */
export function segmentWidth(segment: Segment): number {
  return segment.percent !== undefined && segment.percent > 0 ? segment.percent : 0;
}

export const TONE_COLOUR: Record<Tone, string> = {
  used: "var(--gray-900)",
  allocated: "var(--gray-400)",
  unused: "var(--gray-100)",
};

/** The hover text of a segment: its label and "(N%)"; none without a label. */
export function segmentHoverText(segment: Segment): string | undefined {
  if (segment.label === undefined) return undefined;
  return segment.percent === undefined
    ? segment.label
    : `${segment.label} (${String(segment.percent)}%)`;
}

/**
 * The tone a segment is drawn in while the row `highlighted` is pointed at:
 * segments of other rows turn `unused`, so only that row's share stays dark.
 */
export function shownTone(segment: Segment, highlighted: string | null): Tone {
  return highlighted !== null && segment.baseKey !== highlighted ? "unused" : segment.tone;
}
