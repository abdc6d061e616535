// The support store for React: the provider hands it down, `useSupport` reads
// its state and its two actions.

import { createContext, useContext, useSyncExternalStore, type ReactNode } from "react";
import type { SupportStore, SupportView } from "./supportStore.ts";

const SupportContext = createContext<SupportStore | null>(null);

export function SupportProvider({ store, children }: { store: SupportStore; children: ReactNode }) {
  return <SupportContext.Provider value={store}>{children}</SupportContext.Provider>;
}

export interface SupportValue extends SupportView {
  requestSupport: () => void;
  stopSharing: () => void;
}

export function useSupport(): SupportValue {
  const store = useOptionalSupportStore();
  if (!store) throw new Error("useSupport must be used inside SupportProvider");
  return useSupportOf(store);
}

/** The store, or null outside a provider (the administration shell has none). */
export function useOptionalSupportStore(): SupportStore | null {
  return useContext(SupportContext);
}

const NO_STORE = () => () => undefined;
const NO_STATE = () => null;

/** The support state and actions, or null outside a provider. */
export function useOptionalSupport(): SupportValue | null {
  const store = useOptionalSupportStore();
  const state = useSyncExternalStore(store?.subscribe ?? NO_STORE, store?.getState ?? NO_STATE);
  if (!store || !state) return null;
  return valueOf(store, state);
}

export function useSupportOf(store: SupportStore): SupportValue {
  return valueOf(store, useSyncExternalStore(store.subscribe, store.getState));
}

function valueOf(store: SupportStore, state: SupportView): SupportValue {
  return {
    ...state,
    requestSupport: () => void store.requestSupport(),
    stopSharing: store.stopSharing,
  };
}
