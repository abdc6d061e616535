import { describe, expect, it } from "vitest";
import { OVERSCAN_ROWS, rowWindow, windowAnchor, WINDOW_THRESHOLD } from "./rowWindow.ts";

describe("rowWindow", () => {
  it("draws every row of a page up to the threshold", () => {
    expect(rowWindow(WINDOW_THRESHOLD, 5000, 300, 29)).toEqual({
      start: 0,
      end: WINDOW_THRESHOLD,
      before: 0,
      after: 0,
    });
  });

  it.each<[number, number | null, number, number]>([
    [0, 580, 0, 20 + OVERSCAN_ROWS],
    [2900, 580, 100 - OVERSCAN_ROWS, 100 + 20 + OVERSCAN_ROWS],
    [28_000, 580, 965 - OVERSCAN_ROWS, 1000],
    [-50, null, 0, Math.ceil(1000 / 29) + OVERSCAN_ROWS],
  ])("at scroll %d in a %s px pane draws rows %d to %d", (scrollTop, height, start, end) => {
    const shown = rowWindow(1000, scrollTop, height, 29);
    expect([shown.start, shown.end]).toEqual([start, end]);
    expect(shown.before).toBe(start * 29);
    expect(shown.after).toBe((1000 - end) * 29);
  });

  it("keeps one window over small scrolls", () => {
    expect(windowAnchor(0, 29)).toBe(windowAnchor(29 * (OVERSCAN_ROWS - 1), 29));
    expect(windowAnchor(29 * OVERSCAN_ROWS, 29)).toBe(29 * OVERSCAN_ROWS);
  });
});
