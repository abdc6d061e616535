// Where floating windows go: the first placement near the last pointer press
// on a free spot, a kept place held inside the screen, the limits a header
// drag and a resize hold a window within, and which clip buttons a window
// offers for the dock capacity.

import type { DockSide, FloatWindow, WindowPosition } from "../../records/index.ts";

export interface Size {
  w: number;
  h: number;
}

export interface Point {
  x: number;
  y: number;
}

export interface Rect extends Point, Size {}

export const DOCUMENT_WINDOW_SIZE: Size = { w: 780, h: 580 };
export const REPORT_WINDOW_SIZE: Size = { w: 900, h: 640 };
export const MIN_WINDOW_SIZE: Size = { w: 420, h: 300 };
/** How much of a window stays on screen when dragged sideways. */
export const KEEP_VISIBLE = 180;
/** Windows never go above the top bar. */
export const TOP_LIMIT = 60;

export function clamp(value: number, low: number, high: number): number {
  return Math.max(low, Math.min(high, value));
}

export function defaultSize(kind: string): Size {
  return kind === "report" ? REPORT_WINDOW_SIZE : DOCUMENT_WINDOW_SIZE;
}

/** The first rectangle of a window: its own position and size when given, else beside the pointer. */
export function placeWindow(
  win: Pick<FloatWindow, "kind" | "initialPos">,
  spawn: Point | null,
  viewport: Size,
): Rect {
  const initial: WindowPosition | null = win.initialPos;
  const size: Size =
    initial?.w !== undefined
      ? { w: initial.w, h: initial.h ?? defaultSize(win.kind).h }
      : defaultSize(win.kind);
  if (initial) return { x: initial.x, y: initial.y, ...size };
  if (!spawn) return { x: 50, y: 100, ...size };
  return {
    x: clamp(spawn.x + 12, 0, viewport.w - size.w - 20),
    y: clamp(spawn.y + 12, TOP_LIMIT, viewport.h - size.h - 80),
    ...size,
  };
}

/** The bottom bar's height: windows are placed above it. */
export const BOTTOM_LIMIT = 50;
/** The step of the search for a free spot. */
const SPOT_STEP = 20;

function overlaps(a: Rect, b: Rect): boolean {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

/**
 * A kept place inside the screen as it is now: the size shrinks to fit (not
 * below the minimum), then the window moves until it is wholly inside
 * between the top bar and the bottom bar, where that is possible.
 */
export function keepInside(rect: Rect, viewport: Size): Rect {
  const room = { w: viewport.w, h: viewport.h - TOP_LIMIT - BOTTOM_LIMIT };
  const w = clamp(rect.w, MIN_WINDOW_SIZE.w, Math.max(MIN_WINDOW_SIZE.w, room.w));
  const h = clamp(rect.h, MIN_WINDOW_SIZE.h, Math.max(MIN_WINDOW_SIZE.h, room.h));
  return {
    x: clamp(rect.x, 0, Math.max(0, viewport.w - w)),
    y: clamp(rect.y, TOP_LIMIT, Math.max(TOP_LIMIT, viewport.h - BOTTOM_LIMIT - h)),
    w,
    h,
  };
}

/**
 * The spot nearest `wanted` where a window of its size lies inside the screen
 * and overlaps none of `taken` (other windows, the lookup's pager); `wanted`
 * itself when there is no such spot.
 */
export function freeSpot(wanted: Rect, taken: readonly Rect[], viewport: Size): Rect {
  const free = (rect: Rect) => !taken.some((other) => overlaps(rect, other));
  const inside = keepInside(wanted, viewport);
  if (free(inside)) return inside;
  const { w, h } = inside;
  let best: Rect | null = null;
  let bestDistance = Infinity;
  for (let y = TOP_LIMIT; y + h <= viewport.h - BOTTOM_LIMIT; y += SPOT_STEP) {
    for (let x = 0; x + w <= viewport.w; x += SPOT_STEP) {
      const rect = { x, y, w, h };
      const distance = (x - inside.x) ** 2 + (y - inside.y) ** 2;
      if (distance < bestDistance && free(rect)) {
        best = rect;
        bestDistance = distance;
      }
    }
  }
  return best ?? inside;
}

/** A header drag: at least 180 px stay visible sideways and the top stays below the bar. */
export function dragTo(start: Point, delta: Point, width: number, viewport: Size): Point {
  return {
    x: clamp(start.x + delta.x, -(width - KEEP_VISIBLE), viewport.w - KEEP_VISIBLE),
    y: clamp(start.y + delta.y, TOP_LIMIT, viewport.h - 80),
  };
}

/** A resize from the footer grip, from the window's stored position. */
export function resizeTo(at: Point, start: Size, delta: Point, viewport: Size): Size {
  return {
    w: clamp(
      start.w + delta.x,
      MIN_WINDOW_SIZE.w,
      Math.max(MIN_WINDOW_SIZE.w, viewport.w - at.x - 40),
    ),
    h: clamp(
      start.h + delta.y,
      MIN_WINDOW_SIZE.h,
      Math.max(MIN_WINDOW_SIZE.h, viewport.h - at.y - 40),
    ),
  };
}

export interface ClipButton {
  side: DockSide;
  label: string;
}

/** The clip buttons of a floating window: none when read-only or without docks. */
export function clipButtons(capacity: number, readonly: boolean): ClipButton[] {
  if (readonly || capacity < 1) return [];
  if (capacity === 1) return [{ side: "left", label: "clip to dock" }];
  return [
    { side: "left", label: "clip left" },
    { side: "right", label: "clip right" },
  ];
}

/** Below this width a dock pane hides unclip, swap, the right slot and the header menu. */
export const COMPACT_WIDTH = 365;
/** Below this width it also hides the title button and covers its body. */
export const ULTRA_COMPACT_WIDTH = 270;

export type Compaction = "full" | "compact" | "ultra";

/** How much of its header a dock pane of this width shows. */
export function dockCompaction(width: number): Compaction {
  if (width < ULTRA_COMPACT_WIDTH) return "ultra";
  if (width < COMPACT_WIDTH) return "compact";
  return "full";
}

export const DRAWER_WIDTH = 450;

/** The tool drawer's width in a pane this wide (unknown width: the full drawer). */
export function drawerWidth(paneWidth: number | null): number {
  return paneWidth === null ? DRAWER_WIDTH : Math.max(0, Math.min(DRAWER_WIDTH, paneWidth - 18));
}
