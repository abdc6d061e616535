// The session configuration in the view tree: the provider injects the
// signed-in session's store; views read it through useConfig (everything) or
// useConfigSelector (one narrow slice, so a change elsewhere does not
// re-render them).

import { createContext, useContext, useMemo, useSyncExternalStore, type ReactNode } from "react";
import type { ConfigStore } from "./configStore.ts";
import type { ConfigState } from "./types.ts";

export const OUTSIDE_PROVIDER_MESSAGE = "useConfig must be used inside ConfigProvider";

const ConfigContext = createContext<ConfigStore | null>(null);

export function ConfigProvider({ children, store }: { children: ReactNode; store: ConfigStore }) {
  return <ConfigContext.Provider value={store}>{children}</ConfigContext.Provider>;
}

/** The store itself: its operations, for views that only call them. */
export function useConfigStore(): ConfigStore {
  const store = useContext(ConfigContext);
  if (!store) throw new Error(OUTSIDE_PROVIDER_MESSAGE);
  return store;
}

export type ConfigValue = ConfigState & Omit<ConfigStore, "getState" | "subscribe">;

/** The whole session configuration: every value and operation. */
export function useConfig(): ConfigValue {
  const store = useConfigStore();
  const state = useSyncExternalStore(store.subscribe, store.getState);
  return useMemo(() => ({ ...store, ...state }), [store, state]);
}

/**
 * One slice of the configuration; the view re-renders only when the slice
 * changes. The selector must return a value held in the state (or a
 * primitive), not a new object per call.
 */
export function useConfigSelector<T>(select: (state: ConfigState) => T): T {
  const store = useConfigStore();
  return useSyncExternalStore(store.subscribe, () => select(store.getState()));
}
