// The session configuration in the view tree: the provider creates one store
// per signed-in tree and registers the sign-out routine; views read it
// through useConfig (everything) or useConfigSelector (one narrow slice, so
// a change elsewhere does not re-render them).

import {
  createContext,
  useContext,
  useEffect,
  useMemo,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { useSignIn } from "../../client/auth/SignInProvider.tsx";
import { makeServerLogout } from "../../client/auth/serverLogout.ts";
import { makePostFetch, type RequestSurface } from "../../client/request/request.ts";
import { clientStorage, type ClientStorage } from "../../client/storage/index.ts";
import { useShowToast } from "../../client/toast/ToastProvider.tsx";
import { createConfigStore, type ConfigStore } from "./configStore.ts";
import type { ConfigState } from "./types.ts";

export const OUTSIDE_PROVIDER_MESSAGE = "useConfig must be used inside ConfigProvider";

const ConfigContext = createContext<ConfigStore | null>(null);

function reloadPage() {
  window.location.reload();
}

export function ConfigProvider({
  children,
  surface,
  storage = clientStorage,
  reload = reloadPage,
  store: given,
}: {
  children: ReactNode;
  surface: RequestSurface;
  storage?: ClientStorage;
  /** Reloads the page after sign-out (tests replace it). */
  reload?: () => void;
  /** A prepared store (tests); by default one over the request client. */
  store?: ConfigStore;
}) {
  const showToast = useShowToast();
  const { registerLogout } = useSignIn();
  const [store] = useState<ConfigStore>(
    () =>
      given ??
      createConfigStore({ postFetch: makePostFetch(surface, { showToast, storage, reload }) }),
  );
  useEffect(() => {
    registerLogout(makeServerLogout({ storage, surface, reload }));
    return () => {
      registerLogout(null);
    };
  }, [registerLogout, storage, surface, reload]);
  return <ConfigContext.Provider value={store}>{children}</ConfigContext.Provider>;
}

/** The store itself, for code that wires it (the realtime channel). */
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
