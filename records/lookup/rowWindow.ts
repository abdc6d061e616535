// Which rows of a long page are drawn: pages up to a threshold draw every
// row; longer pages draw the rows in view plus at least a screenful above
// and below, with spacers for the rest, so drawing and laying out cost the
// same for 100,000 rows as for 50, and a fast scroll still finds rows drawn
// where it lands.

/** Pages with more rows than this are drawn in a window. */
export const WINDOW_THRESHOLD = 100;
/** Fewest rows drawn above and below the visible ones. */
export const MIN_OVERSCAN_ROWS = 15;
/** Rows drawn above and below the visible ones in the frame of a fast scroll, before the full overscan follows. */
export const NEAR_OVERSCAN_ROWS = 3;
/** Row height used until a drawn row has been measured. */
export const ESTIMATED_ROW_HEIGHT = 29;
/** Viewport height assumed until the pane has been measured. */
const UNMEASURED_HEIGHT = 1000;

export interface RowWindow {
  /** First drawn row (inclusive). */
  start: number;
  /** Last drawn row (exclusive). */
  end: number;
  /** Spacer heights in pixels above and below the drawn rows. */
  before: number;
  after: number;
}

/** Rows drawn beyond each edge of the viewport: one screenful, and never fewer than the minimum. */
export function overscanRows(viewportHeight: number | null, rowHeight: number): number {
  return Math.max(MIN_OVERSCAN_ROWS, Math.ceil((viewportHeight ?? UNMEASURED_HEIGHT) / rowHeight));
}

/**
 * The rows to draw for a scroll position (or a window anchor, which is one),
 * with `overscan` rows beyond each edge (a screenful by default). Before the
 * viewport is measured (height null), a window of a typical height is drawn.
 */
export function rowWindow(
  count: number,
  scrollTop: number,
  viewportHeight: number | null,
  rowHeight: number,
  overscan: number = overscanRows(viewportHeight, rowHeight),
): RowWindow {
  if (count <= WINDOW_THRESHOLD) return { start: 0, end: count, before: 0, after: 0 };
  const height = viewportHeight ?? UNMEASURED_HEIGHT;
  const first = Math.floor(Math.max(0, scrollTop) / rowHeight);
  const start = Math.max(0, Math.min(count, first - overscan));
  const end = Math.min(count, first + Math.ceil(height / rowHeight) + overscan);
  return { start, end, before: start * rowHeight, after: (count - end) * rowHeight };
}

/**
 * The scroll position rounded down to steps of half the overscan: scrolls
 * within a step keep the same window and re-render nothing, and the window
 * drawn for the step's anchor still covers the viewport anywhere in it with
 * half an overscan to spare.
 */
export function windowAnchor(
  scrollTop: number,
  viewportHeight: number | null,
  rowHeight: number,
): number {
  const step = Math.max(1, Math.floor(overscanRows(viewportHeight, rowHeight) / 2));
  const row = Math.floor(Math.max(0, scrollTop) / rowHeight);
  return Math.floor(row / step) * step * rowHeight;
}
