// A right-hand column whose width a handle on its left edge drags: whole
// pixels from 200 to 900, 460 until the user sets one, stored on release
// under a key of the view's own.

import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";

export const MIN_RIGHT_WIDTH = 200;
export const MAX_RIGHT_WIDTH = 900;
export const DEFAULT_RIGHT_WIDTH = 460;

/** The stored width when it is a whole number from 200 to 900, else 460. */
export function parseRightWidth(stored: string | null): number {
  if (stored === null || !/^\s*\d+\s*$/.test(stored)) return DEFAULT_RIGHT_WIDTH;
  const width = Number(stored);
  return width >= MIN_RIGHT_WIDTH && width <= MAX_RIGHT_WIDTH ? width : DEFAULT_RIGHT_WIDTH;
}

/**
 * The width while the handle is dragged: the width at the press plus how far
 * the pointer has moved to the left, held to 200..900 and whole.
 */
export function draggedWidth(startWidth: number, startX: number, x: number): number {
  const width = Math.round(startWidth + (startX - x));
  return Math.min(MAX_RIGHT_WIDTH, Math.max(MIN_RIGHT_WIDTH, width));
}

/** Where the width is kept (the client storage in the app). */
export interface WidthStorage {
  read: (key: string) => string | null;
  write: (key: string, value: string) => boolean;
}

/**
 * The column's width and the handle's press, which drags it. While a drag
 * runs, `draggingClass` (if given) is on the document's root element.
 */
export function useRightColumnWidth(storage: WidthStorage, key: string, draggingClass?: string) {
  const [width, setWidth] = useState(() => parseRightWidth(storage.read(key)));
  const stop = useRef<(() => void) | null>(null);
  useEffect(() => () => stop.current?.(), []);

  function onPointerDown(event: ReactPointerEvent) {
    event.preventDefault();
    const startX = event.clientX;
    const startWidth = width;
    let current = width;
    const root = document.documentElement;
    if (draggingClass) root.classList.add(draggingClass);
    const move = (e: PointerEvent) => {
      current = draggedWidth(startWidth, startX, e.clientX);
      setWidth(current);
    };
    const end = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
      if (draggingClass) root.classList.remove(draggingClass);
      stop.current = null;
    };
    const up = () => {
      end();
      try {
        storage.write(key, String(current));
      } catch {
        // A width that cannot be stored is kept for this view only.
      }
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
    stop.current = end;
  }

  return { width, onPointerDown };
}
