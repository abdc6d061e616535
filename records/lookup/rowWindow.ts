// Which rows of a long page are drawn: pages up to a threshold draw every
// row; longer pages draw the rows in view plus a margin, with spacers for
// the rest, so drawing and laying out cost the same for 1,000 rows as for 50.

/** Pages with more rows than this are drawn in a window. */
export const WINDOW_THRESHOLD = 100;
/** Rows drawn above and below the visible ones. */
export const OVERSCAN_ROWS = 15;
/** Row height used until a drawn row has been measured. */
export const ESTIMATED_ROW_HEIGHT = 29;

export interface RowWindow {
  /** First drawn row (inclusive). */
  start: number;
  /** Last drawn row (exclusive). */
  end: number;
  /** Spacer heights in pixels above and below the drawn rows. */
  before: number;
  after: number;
}

/**
 * The rows to draw for a scroll position. Before the viewport is measured
 * (height null), a window of two screenfuls of a typical height is drawn
 * from the top.
 */
export function rowWindow(
  count: number,
  scrollTop: number,
  viewportHeight: number | null,
  rowHeight: number,
): RowWindow {
  if (count <= WINDOW_THRESHOLD) return { start: 0, end: count, before: 0, after: 0 };
  const height = viewportHeight ?? 1000;
  const first = Math.floor(Math.max(0, scrollTop) / rowHeight);
  const start = Math.max(0, Math.min(count, first - OVERSCAN_ROWS));
  const end = Math.min(count, first + Math.ceil(height / rowHeight) + OVERSCAN_ROWS);
  return { start, end, before: start * rowHeight, after: (count - end) * rowHeight };
}

/**
 * The window's start rounded down to a multiple of the overscan, so small
 * scrolls keep the same window and re-render nothing.
 */
export function windowAnchor(scrollTop: number, rowHeight: number): number {
  const row = Math.floor(Math.max(0, scrollTop) / rowHeight);
  return Math.floor(row / OVERSCAN_ROWS) * OVERSCAN_ROWS * rowHeight;
}
