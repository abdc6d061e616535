import { describe, expect, it } from "vitest";
import {
  clipButtons,
  dockCompaction,
  dragTo,
  drawerWidth,
  freeSpot,
  keepInside,
  placeWindow,
  resizeTo,
  type Rect,
} from "./geometry.ts";

const viewport = { w: 1300, h: 820 };

describe("placeWindow", () => {
  it.each([
    ["beside the pointer", { x: 100, y: 100 }, { x: 112, y: 112, w: 780, h: 580 }],
    [
      "held inside on the right and bottom",
      { x: 1200, y: 800 },
      { x: 500, y: 160, w: 780, h: 580 },
    ],
    ["never above the bar", { x: 0, y: 0 }, { x: 12, y: 60, w: 780, h: 580 }],
    ["at 50, 100 without a pointer", null, { x: 50, y: 100, w: 780, h: 580 }],
  ])("a document window %s", (_, spawn, rect) => {
    expect(placeWindow({ kind: "contact", initialPos: null }, spawn, viewport)).toEqual(rect);
  });

  it("uses a report's larger size and a given position and size as they are", () => {
    expect(placeWindow({ kind: "report", initialPos: null }, null, viewport)).toEqual({
      x: 50,
      y: 100,
      w: 900,
      h: 640,
    });
    expect(
      placeWindow({ kind: "contact", initialPos: { x: 5, y: 70 } }, { x: 1, y: 1 }, viewport),
    ).toEqual({
      x: 5,
      y: 70,
      w: 780,
      h: 580,
    });
    expect(
      placeWindow({ kind: "contact", initialPos: { x: 5, y: 70, w: 500, h: 400 } }, null, viewport),
    ).toEqual({ x: 5, y: 70, w: 500, h: 400 });
  });
});

describe("dragTo and resizeTo", () => {
  it.each([
    ["far left keeps 180 px visible", { x: -5000, y: 0 }, { x: -600, y: 100 }],
    ["far right keeps 180 px visible", { x: 5000, y: 0 }, { x: 1120, y: 100 }],
    ["up stops at the 60 px line", { x: 0, y: -500 }, { x: 100, y: 60 }],
    ["down stops 80 px above the bottom", { x: 0, y: 5000 }, { x: 100, y: 740 }],
  ])("a drag %s", (_, delta, point) => {
    expect(dragTo({ x: 100, y: 100 }, delta, 780, viewport)).toEqual(point);
  });

  it("a resize holds the minimum size and the space left in the window", () => {
    expect(
      resizeTo({ x: 100, y: 100 }, { w: 780, h: 580 }, { x: -1000, y: -1000 }, viewport),
    ).toEqual({ w: 420, h: 300 });
    expect(
      resizeTo({ x: 100, y: 100 }, { w: 780, h: 580 }, { x: 1000, y: 1000 }, viewport),
    ).toEqual({ w: 1160, h: 680 });
    // A window pushed near the edge still gets its minimum.
    expect(resizeTo({ x: 1200, y: 700 }, { w: 500, h: 400 }, { x: 50, y: 50 }, viewport)).toEqual({
      w: 420,
      h: 300,
    });
  });
});

describe("clipButtons", () => {
  it.each([
    [0, false, []],
    [1, false, ["left"]],
    [2, false, ["left", "right"]],
    [2, true, []],
  ])("capacity %i, read-only %s", (capacity, readonly, sides) => {
    expect(clipButtons(capacity, readonly).map((button) => button.side)).toEqual(sides);
  });
});

describe("keepInside", () => {
  it.each<[string, Rect, Rect]>([
    [
      "a place inside stays",
      { x: 100, y: 100, w: 600, h: 400 },
      { x: 100, y: 100, w: 600, h: 400 },
    ],
    [
      "off the right and bottom moves in",
      { x: 1200, y: 700, w: 600, h: 400 },
      { x: 700, y: 370, w: 600, h: 400 },
    ],
    [
      "off the left and above the top bar moves in",
      { x: -500, y: 0, w: 600, h: 400 },
      { x: 0, y: 60, w: 600, h: 400 },
    ],
    [
      "larger than the screen shrinks to it",
      { x: 0, y: 60, w: 2000, h: 2000 },
      { x: 0, y: 60, w: 1300, h: 710 },
    ],
    [
      "never below the minimum size",
      { x: 0, y: 60, w: 10, h: 10 },
      { x: 0, y: 60, w: 420, h: 300 },
    ],
  ])("%s", (_case, rect, expected) => {
    expect(keepInside(rect, viewport)).toEqual(expected);
  });
});

describe("freeSpot", () => {
  const size = { w: 600, h: 400 };
  const overlaps = (a: Rect, b: Rect) =>
    a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;

  it("keeps the wanted spot when it is free", () => {
    expect(
      freeSpot({ x: 100, y: 100, ...size }, [{ x: 800, y: 100, w: 100, h: 100 }], viewport),
    ).toEqual({
      x: 100,
      y: 100,
      ...size,
    });
  });

  it("moves to the nearest spot that covers neither another window nor the pager", () => {
    const window = { x: 100, y: 100, ...size };
    const pager = { x: 0, y: 730, w: 580, h: 40 };
    const spot = freeSpot({ x: 120, y: 120, ...size }, [window, pager], viewport);
    expect(overlaps(spot, window)).toBe(false);
    expect(overlaps(spot, pager)).toBe(false);
    expect(spot.x + spot.w).toBeLessThanOrEqual(viewport.w);
    expect(spot.y + spot.h).toBeLessThanOrEqual(viewport.h - 50);
    expect(spot).toEqual({ x: 700, y: 120, ...size });
  });

  it("keeps the wanted spot, held inside, when no spot is free", () => {
    const everything = { x: 0, y: 0, w: viewport.w, h: viewport.h };
    expect(freeSpot({ x: 1200, y: 120, ...size }, [everything], viewport)).toEqual({
      x: 700,
      y: 120,
      ...size,
    });
  });
});

describe("dock compaction and the drawer's width", () => {
  it.each([
    [400, "full"],
    [365, "full"],
    [364, "compact"],
    [300, "compact"],
    [270, "compact"],
    [269, "ultra"],
    [260, "ultra"],
  ] as const)("a dock pane %i px wide is %s", (width, compaction) => {
    expect(dockCompaction(width)).toBe(compaction);
  });

  it.each([
    [null, 450],
    [900, 450],
    [468, 450],
    [300, 282],
    [10, 0],
  ])("in a pane %s px wide the drawer is %i px", (pane, width) => {
    expect(drawerWidth(pane)).toBe(width);
  });
});
