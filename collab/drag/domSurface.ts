// The page side of a card drag (`DragSurface` of lotDrag.ts): the ghost that
// follows the pointer, the `grabbing` cursor over everything and the body's
// `is-dragging`, the window's events while the drag runs, and display frames.

import type { DragEventHandlers, DragSurface, GhostLines } from "./lotDrag.ts";

/** The class on the root element that puts the `grabbing` cursor over every other. */
export const GRABBING_CLASS = "is-grabbing";

/** Where the ghost sits from the pointer, so the pointer never lands on it. */
const GHOST_OFFSET = 12;

export function createDomDragSurface(win: Window = window): DragSurface {
  const doc = win.document;
  let ghost: HTMLElement | null = null;

  return {
    showGhost(lines: GhostLines) {
      ghost?.remove();
      ghost = doc.createElement("div");
      ghost.className = "lot-drag-ghost";
      ghost.setAttribute("aria-hidden", "true");
      const first = doc.createElement("div");
      first.className = "lot-drag-ghost__line";
      first.textContent = lines.line1;
      const second = doc.createElement("div");
      second.className = "lot-drag-ghost__line os-text-gray";
      second.textContent = lines.line2;
      const handle = doc.createElement("div");
      handle.className = "lot-drag-ghost-handle";
      ghost.append(first, second, handle);
      // Transparent until it is first moved to the pointer.
      ghost.style.opacity = "0";
      doc.body.append(ghost);
    },
    moveGhost(x, y) {
      if (ghost === null) return;
      ghost.style.transform = `translate(${String(x + GHOST_OFFSET)}px, ${String(y + GHOST_OFFSET)}px)`;
      ghost.style.opacity = "1";
    },
    removeGhost() {
      ghost?.remove();
      ghost = null;
    },
    setDragging(dragging) {
      doc.documentElement.classList.toggle(GRABBING_CLASS, dragging);
      doc.body.classList.toggle("is-dragging", dragging);
    },
    listen(handlers: DragEventHandlers) {
      const onMove = (event: MouseEvent) => {
        handlers.move(event.clientX, event.clientY);
      };
      const onUp = (event: MouseEvent) => {
        handlers.up(event.clientX, event.clientY);
      };
      const onKey = (event: KeyboardEvent) => {
        handlers.keyDown(event.key);
      };
      const onBlur = () => {
        handlers.blur();
      };
      const onVisibility = () => {
        handlers.visibilityChange(doc.visibilityState === "hidden");
      };
      win.addEventListener("mousemove", onMove);
      win.addEventListener("mouseup", onUp);
      win.addEventListener("keydown", onKey);
      win.addEventListener("blur", onBlur);
      doc.addEventListener("visibilitychange", onVisibility);
      return () => {
        win.removeEventListener("mousemove", onMove);
        win.removeEventListener("mouseup", onUp);
        win.removeEventListener("keydown", onKey);
        win.removeEventListener("blur", onBlur);
        doc.removeEventListener("visibilitychange", onVisibility);
      };
    },
    nextFrame(callback) {
      const frame = win.requestAnimationFrame(() => {
        callback();
      });
      return () => {
        win.cancelAnimationFrame(frame);
      };
    },
  };
}
