// The tree's level loads: every load is numbered and only the latest one's
// answer is used; an older answer, or one after the tree closed, is dropped.

import type { LoomItem } from "./loom.ts";

export interface LevelState {
  items: readonly LoomItem[];
  loading: boolean;
}

export interface LevelLoads {
  state: () => LevelState;
  subscribe: (listener: () => void) => () => void;
  /** Starts a load of the level (null for the top level). */
  load(levelId: string | null): Promise<void>;
  /** Drops every answer still to come. */
  close(): void;
}

export function createLevelLoads(
  list: (levelId: string | null) => Promise<LoomItem[]>,
  log: (prefix: string, error: unknown) => void,
): LevelLoads {
  const listeners = new Set<() => void>();
  let state: LevelState = { items: [], loading: false };
  let latest = 0;
  let closed = false;

  function set(next: Partial<LevelState>) {
    state = { ...state, ...next };
    for (const listener of listeners) listener();
  }

  return {
    state: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    async load(levelId) {
      latest += 1;
      const number = latest;
      const current = () => number === latest && !closed;
      set({ loading: true });
      try {
        const items = await list(levelId);
        if (current()) set({ items, loading: false });
      } catch (error) {
        if (!current()) return;
        log("TreeList loadLevel error:", error);
        set({ loading: false });
      }
    },
    close() {
      closed = true;
      listeners.clear();
    },
  };
}
