import { describe, expect, it } from "vitest";
import {
  MIN_OVERSCAN_ROWS,
  overscanRows,
  rowWindow,
  windowAnchor,
  WINDOW_THRESHOLD,
} from "./rowWindow.ts";

describe("rowWindow", () => {
  it("draws every row of a page up to the threshold", () => {
    expect(rowWindow(WINDOW_THRESHOLD, 5000, 300, 29)).toEqual({
      start: 0,
      end: WINDOW_THRESHOLD,
      before: 0,
      after: 0,
    });
  });

  it.each<[number | null, number, number]>([
    [290, 29, MIN_OVERSCAN_ROWS],
    [580, 29, 20],
    [1000, 29, 35],
    [null, 29, 35],
    [2000, 20, 100],
  ])("overscans a %s px pane of %d px rows by %d rows", (height, rowHeight, overscan) => {
    expect(overscanRows(height, rowHeight)).toBe(overscan);
  });

  it.each<[number, number | null, number, number]>([
    [0, 580, 0, 20 + 20],
    [2900, 580, 100 - 20, 100 + 20 + 20],
    [28_000, 580, 965 - 20, 1000],
    [-50, null, 0, 35 + 35],
  ])("at scroll %d in a %s px pane draws rows %d to %d", (scrollTop, height, start, end) => {
    const shown = rowWindow(1000, scrollTop, height, 29);
    expect([shown.start, shown.end]).toEqual([start, end]);
    expect(shown.before).toBe(start * 29);
    expect(shown.after).toBe((1000 - end) * 29);
  });

  it.each<[number, number]>([
    [1000, 580],
    [100_000, 580],
    [100_000, 290],
    [100_000, 1200],
  ])(
    "the window of the anchor over %d rows in a %d px pane covers the view with half a screenful to spare",
    (count, height) => {
      const rowHeight = 29;
      const total = count * rowHeight;
      const stride = Math.max(137, Math.floor(total / 3000));
      for (let scrollTop = 0; scrollTop + height <= total; scrollTop += stride) {
        const anchor = windowAnchor(scrollTop, height, rowHeight);
        expect(anchor).toBeLessThanOrEqual(scrollTop);
        const shown = rowWindow(count, anchor, height, rowHeight);
        const reach = height / 2;
        expect(shown.before).toBeLessThanOrEqual(Math.max(0, scrollTop - reach));
        expect(total - shown.after).toBeGreaterThanOrEqual(
          Math.min(total, scrollTop + height + reach),
        );
      }
    },
  );

  it("keeps one window over small scrolls", () => {
    const step = Math.floor(overscanRows(580, 29) / 2);
    expect(windowAnchor(0, 580, 29)).toBe(windowAnchor(29 * (step - 1), 580, 29));
    expect(windowAnchor(29 * step, 580, 29)).toBe(29 * step);
  });
});
