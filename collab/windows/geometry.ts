// Where floating windows go: the first placement near the last pointer press,
// the limits a header drag and a resize hold a window within, and which clip
// buttons a window offers for the dock capacity.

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
