// The user's look as the settings overlay changes it: the colour theme and the
// base font size. The shell creates one when it is first shown, from the
// stored values the boot already applied; each change is applied to the
// document element at once and stored (a failed write keeps the change for
// this session). No React: views subscribe through useSyncExternalStore.

import type { ClientStorage } from "../../client/storage/index.ts";
import { KEYS } from "../../client/storage/index.ts";
import { DEFAULT_FONT_SIZE, FONT_SIZES, nextChoice } from "./choices.ts";

/** The parts of the document element a look change touches. */
export interface LookRoot {
  setAttribute: (name: string, value: string) => void;
  removeAttribute: (name: string) => void;
  style: { setProperty: (name: string, value: string) => void };
}

export interface Look {
  dark: boolean;
  /** The current base font size; `11px` when none is stored. */
  fontSize: string;
}

export interface LookSettings {
  getSnapshot: () => Look;
  subscribe: (listener: () => void) => () => void;
  /** Switches between the dark and the light theme. */
  toggleTheme: () => void;
  /** Takes the next font size: Normal, Small, Large, back to Normal. */
  cycleFontSize: () => void;
}

export function createLookSettings(storage: ClientStorage, root: LookRoot): LookSettings {
  const storedSize = storage.fontSize();
  let look: Look = {
    dark: storage.theme() === "dark",
    fontSize: storedSize === null || storedSize === "" ? DEFAULT_FONT_SIZE : storedSize,
  };
  const listeners = new Set<() => void>();

  function set(next: Look) {
    look = next;
    for (const listener of [...listeners]) listener();
  }

  return {
    getSnapshot: () => look,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    toggleTheme() {
      const dark = !look.dark;
      if (dark) root.setAttribute("data-theme", "dark");
      else root.removeAttribute("data-theme");
      storage.write(KEYS.theme, dark ? "dark" : "light");
      set({ ...look, dark });
    },
    cycleFontSize() {
      const fontSize = nextChoice(FONT_SIZES, look.fontSize);
      root.style.setProperty("--font-size", fontSize);
      storage.write(KEYS.fontSize, fontSize);
      set({ ...look, fontSize });
    },
  };
}
