// The column layout of the lookup view: how many dock columns show, the
// stored column widths, and the limits a resize drag holds a width within.

import type { ClientStorage } from "../../client/storage/index.ts";

export const DATA_LEFT_WIDTH_KEY = "os_data_left_width";
export const DOCK_RIGHT_WIDTH_KEY = "os_dock_right_width";
export const DEFAULT_DATA_LEFT_WIDTH = 580;
export const DEFAULT_DOCK_RIGHT_WIDTH = 460;
export const MIN_COLUMN_WIDTH = 48;
/** A data column narrower than this, beside docks, takes the compact overlay. */
export const COMPACT_WIDTH = 250;

/** A stored width: the default when absent, unreadable or below the minimum. */
export function parseStoredWidth(text: string | null, fallback: number): number {
  if (text === null) return fallback;
  const width = Number.parseFloat(text);
  return Number.isFinite(width) && width >= MIN_COLUMN_WIDTH ? width : fallback;
}

export function readStoredWidth(storage: ClientStorage, key: string, fallback: number): number {
  return parseStoredWidth(storage.read(key), fallback);
}

/** Stores a width as a decimal pixel count; failures are ignored. */
export function storeWidth(storage: ClientStorage, key: string, width: number): void {
  storage.write(key, String(Math.round(width)));
}

export type Capacity = 0 | 1 | 2;

/** The dock capacity held to 0..2; 1 when absent or not a number. */
export function layoutCapacity(capacity: unknown): Capacity {
  if (typeof capacity !== "number" || Number.isNaN(capacity)) return 1;
  return Math.min(2, Math.max(0, Math.trunc(capacity))) as Capacity;
}

export function clampWidth(width: number, max: number): number {
  return Math.min(Math.max(width, MIN_COLUMN_WIDTH), max);
}

/** The widest the data column may get: the view less a reserve for the dock columns. */
export function leftMaxWidth(viewWidth: number, capacity: Capacity, rightWidth: number): number {
  const reserve = capacity === 2 ? MIN_COLUMN_WIDTH + rightWidth : MIN_COLUMN_WIDTH;
  return Math.max(MIN_COLUMN_WIDTH, viewWidth - reserve - MIN_COLUMN_WIDTH);
}

/** The widest the right dock may get: what it and the centre column share, less the minimum. */
export function rightMaxWidth(centreWidth: number | null, rightWidth: number): number {
  return (centreWidth ?? MIN_COLUMN_WIDTH) + rightWidth - MIN_COLUMN_WIDTH;
}

/** Compact mode: docks are shown and the data column is narrower than 250 px. */
export function isDataCompact(capacity: Capacity, dataWidth: number | null): boolean {
  return capacity > 0 && dataWidth !== null && dataWidth < COMPACT_WIDTH;
}
