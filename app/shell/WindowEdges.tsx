// The frameless window's own frame: a 1 px outline in the theme's edge colour
// and, along the page's outer pixels, the edges that resize the window
// through the window manager. Both are there only while the window can be
// resized: not maximised, not full screen, and inside the host.

import { useEffect, useState, type MouseEvent } from "react";
import { hasHost, invoke } from "../../client/host/index.ts";
import { CORNER_PX, EDGE_CURSOR, EDGE_PX, edgeAt } from "../../client/ui/resizeEdge.ts";

/** Whether the window is neither maximised nor full screen, asked again on every viewport change. */
function useWindowResizable(): boolean {
  const [resizable, setResizable] = useState(false);
  useEffect(() => {
    if (!hasHost()) return;
    let current = true;
    let asked = 0;
    const ask = () => {
      const question = ++asked;
      Promise.all([invoke("plugin:window|is_maximized"), invoke("plugin:window|is_fullscreen")])
        .then(([maximized, fullscreen]) => {
          // Only the latest answer counts: states can change faster than they are answered.
          if (current && question === asked) setResizable(!maximized && !fullscreen);
        })
        .catch((error: unknown) => {
          console.error("Window state query failed:", error);
        });
    };
    // The window manager may tell the new state a little after the viewport
    // changed, so a resize is followed by a second question once it settles.
    let settle: ReturnType<typeof setTimeout> | undefined;
    const onResize = () => {
      ask();
      clearTimeout(settle);
      settle = setTimeout(ask, 250);
    };
    ask();
    window.addEventListener("resize", onResize);
    return () => {
      current = false;
      clearTimeout(settle);
      window.removeEventListener("resize", onResize);
    };
  }, []);
  return resizable;
}

function edgeOf(event: MouseEvent<HTMLElement>) {
  return edgeAt(event.clientX, event.clientY, window.innerWidth, window.innerHeight);
}

function showCursor(event: MouseEvent<HTMLElement>) {
  const edge = edgeOf(event);
  event.currentTarget.style.cursor = edge ? EDGE_CURSOR[edge] : "";
}

function startResize(event: MouseEvent<HTMLElement>) {
  const edge = edgeOf(event);
  if (event.button !== 0 || edge === null) return;
  event.preventDefault();
  invoke("plugin:window|start_resize_dragging", { edge }).catch((error: unknown) => {
    console.error("Window resize failed:", error);
  });
}

// Four sides as thick as an edge and four corner squares; each asks the hit
// rule which edge the pointer is on.
const SIDES = [
  { key: "n", style: { top: 0, left: 0, right: 0, height: EDGE_PX } },
  { key: "s", style: { bottom: 0, left: 0, right: 0, height: EDGE_PX } },
  { key: "w", style: { top: 0, bottom: 0, left: 0, width: EDGE_PX } },
  { key: "e", style: { top: 0, bottom: 0, right: 0, width: EDGE_PX } },
  { key: "nw", style: { top: 0, left: 0, width: CORNER_PX, height: CORNER_PX } },
  { key: "ne", style: { top: 0, right: 0, width: CORNER_PX, height: CORNER_PX } },
  { key: "sw", style: { bottom: 0, left: 0, width: CORNER_PX, height: CORNER_PX } },
  { key: "se", style: { bottom: 0, right: 0, width: CORNER_PX, height: CORNER_PX } },
] as const;

export function WindowEdges() {
  const resizable = useWindowResizable();
  if (!resizable) return null;
  return (
    <>
      <div className="window-outline" data-testid="window-outline" aria-hidden="true" />
      {SIDES.map(({ key, style }) => (
        <div
          key={key}
          className="window-edge"
          data-edge={key}
          aria-hidden="true"
          style={style}
          onMouseMove={showCursor}
          onMouseDown={startResize}
        />
      ))}
    </>
  );
}
