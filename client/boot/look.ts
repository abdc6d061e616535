// Applies the stored look before the first render, so the first paint already
// has the user's theme and font size.

import type { ClientStorage } from "../storage/index.ts";

/** The parts of the document element the look touches. */
export interface LookTarget {
  setAttribute: (name: string, value: string) => void;
  style: { setProperty: (name: string, value: string) => void };
}

/**
 * Sets `data-theme="dark"` when the stored theme is `dark` (anything else keeps
 * the light default) and `--font-size` to the stored size when there is one.
 */
export function applyStoredLook(root: LookTarget, storage: ClientStorage): void {
  if (storage.theme() === "dark") root.setAttribute("data-theme", "dark");
  const fontSize = storage.fontSize();
  if (fontSize !== null && fontSize !== "") root.style.setProperty("--font-size", fontSize);
}
