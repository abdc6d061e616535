// One floating window: its place over the shell and the window frame in it,
// with a record's document view, a snapshot or a report as the body and the
// resize grip in the footer. A press anywhere
// raises it; the header drags it. Moves and sizes go straight to the element
// while the pointer moves and are kept on release, in the window's placement,
// so a minimised and restored or relaunched window comes back where it was
// (held inside the screen). A window without a place opens near the last
// press on a spot that covers neither another window nor the lookup's pager.

import { memo, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { useWorkSpaceActions, type FloatWindow } from "../../records/index.ts";
import {
  defaultSize,
  dragTo,
  freeSpot,
  keepInside,
  placeWindow,
  resizeTo,
  type Point,
  type Rect,
  type Size,
} from "./geometry.ts";
import { recordOfWindow } from "./lockRelease.ts";
import { WindowFrame, type FrameContent } from "./WindowFrame.tsx";

function viewport(): Size {
  return { w: window.innerWidth, h: window.innerHeight };
}

/** What a new window keeps clear of: the lookup's pager. */
const KEEP_CLEAR = ".lk-pager";

function keptClear(): Rect[] {
  return [...document.querySelectorAll(KEEP_CLEAR)].map((node) => {
    const box = node.getBoundingClientRect();
    return { x: box.left, y: box.top, w: box.width, h: box.height };
  });
}

/** The places of the other windows on screen that have one. */
function otherWindows(win: FloatWindow, floats: readonly FloatWindow[]): Rect[] {
  return floats.flatMap((other) => {
    const at = other.initialPos;
    if (other.id === win.id || other.minimized || at === null) return [];
    const size = defaultSize(other.kind);
    return [{ x: at.x, y: at.y, w: at.w ?? size.w, h: at.h ?? size.h }];
  });
}

/** What a window shows: its record, its snapshot or its report. */
function contentOf(win: FloatWindow): FrameContent {
  if (win.kind === "report") return { report: win };
  if (win.kind === "snapshot") return { snapshot: win };
  return recordOfWindow(win) ?? { placeholder: "Nothing to show." };
}

/** Follows the pointer from a press until release; `move` gets the distance moved. */
function followPointer(
  press: ReactPointerEvent,
  move: (delta: Point) => void,
  release: () => void,
): void {
  const start = { x: press.clientX, y: press.clientY };
  const onMove = (event: PointerEvent) => {
    move({ x: event.clientX - start.x, y: event.clientY - start.y });
  };
  const onUp = () => {
    window.removeEventListener("pointermove", onMove);
    window.removeEventListener("pointerup", onUp);
    window.removeEventListener("pointercancel", onUp);
    release();
  };
  window.addEventListener("pointermove", onMove);
  window.addEventListener("pointerup", onUp);
  window.addEventListener("pointercancel", onUp);
}

export const FloatingWindow = memo(function FloatingWindow({ win }: { win: FloatWindow }) {
  const { getSpawnPoint, getFloats, updateFloat } = useWorkSpaceActions();
  const element = useRef<HTMLDivElement>(null);
  const [rect, setRect] = useState<Rect>(() => {
    const screen = viewport();
    const placed = placeWindow(win, getSpawnPoint(), screen);
    if (win.initialPos !== null) return keepInside(placed, screen);
    return freeSpot(placed, [...otherWindows(win, getFloats()), ...keptClear()], screen);
  });

  // The placement keeps the window's place, for its next showing and the next run.
  useEffect(() => {
    const kept = win.initialPos;
    if (kept?.x === rect.x && kept.y === rect.y && kept.w === rect.w && kept.h === rect.h) return;
    updateFloat(win.id, { initialPos: { ...rect } });
  }, [rect, win.id, win.initialPos, updateFloat]);

  const startDrag = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    if ((event.target as Element).closest("[data-win-action='true']")) return;
    event.preventDefault();
    const node = element.current;
    if (!node) return;
    const start = { x: rect.x, y: rect.y };
    let at = start;
    node.classList.add("is-dragging");
    followPointer(
      event,
      (delta) => {
        at = dragTo(start, delta, rect.w, viewport());
        node.style.left = `${at.x}px`;
        node.style.top = `${at.y}px`;
      },
      () => {
        node.classList.remove("is-dragging");
        setRect((current) => ({ ...current, ...at }));
      },
    );
  };

  const startResize = (event: ReactPointerEvent<HTMLButtonElement>) => {
    if (event.button !== 0) return;
    event.preventDefault();
    const node = element.current;
    if (!node) return;
    const start = { w: rect.w, h: rect.h };
    let size = start;
    followPointer(
      event,
      (delta) => {
        size = resizeTo(rect, start, delta, viewport());
        node.style.width = `${size.w}px`;
        node.style.height = `${size.h}px`;
      },
      () => {
        setRect((current) => ({ ...current, ...size }));
      },
    );
  };

  return (
    <WindowFrame
      placement={{
        at: "float",
        win,
        rect,
        element,
        onHeaderPointerDown: startDrag,
        onResizePointerDown: startResize,
      }}
      content={contentOf(win)}
      readOnly={win.readonly}
    />
  );
});
