// Where a press starts a resize of the frameless window: the outer 6 px of the
// page are its edges, the 8 px squares at the corners its corners.

import type { WindowEdge } from "../host/index.ts";

export type { WindowEdge };

/** How far in from the page's side an edge reaches. */
export const EDGE_PX = 6;
/** The side of the square at each corner that resizes both ways. */
export const CORNER_PX = 8;

/**
 * The edge under the point (x, y) of a page `width` x `height` (CSS pixels,
 * from the top-left corner), or null when the point is inside the edges or
 * outside the page.
 */
export function edgeAt(x: number, y: number, width: number, height: number): WindowEdge | null {
  if (!(x >= 0 && y >= 0 && x < width && y < height)) return null;
  const fromRight = width - x;
  const fromBottom = height - y;
  const nearTop = y < CORNER_PX;
  const nearBottom = fromBottom <= CORNER_PX;
  if (x < CORNER_PX && nearTop) return "north-west";
  if (fromRight <= CORNER_PX && nearTop) return "north-east";
  if (x < CORNER_PX && nearBottom) return "south-west";
  if (fromRight <= CORNER_PX && nearBottom) return "south-east";
  if (y < EDGE_PX) return "north";
  if (fromBottom <= EDGE_PX) return "south";
  if (x < EDGE_PX) return "west";
  if (fromRight <= EDGE_PX) return "east";
  return null;
}

/** The CSS cursor that shows the resize each edge starts. */
export const EDGE_CURSOR: Record<WindowEdge, string> = {
  north: "n-resize",
  "north-east": "ne-resize",
  east: "e-resize",
  "south-east": "se-resize",
  south: "s-resize",
  "south-west": "sw-resize",
  west: "w-resize",
  "north-west": "nw-resize",
};
