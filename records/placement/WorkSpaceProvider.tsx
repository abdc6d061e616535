// Window placement in the view tree: the provider injects the signed-in
// session's placement store and workspace registry; views take the
// placement's operations and state, and document views the registry their
// workspaces register in. The rules live in placementStore.ts.

import { createContext, useContext, useMemo, useSyncExternalStore, type ReactNode } from "react";
import type { OpenBox } from "../../client/shell-bridge/index.ts";
import type { WorkspaceRegistry } from "../workspace/registry.ts";
import { WorkspaceRegistryProvider } from "../workspace/WorkspaceRegistryProvider.tsx";
import type { PlacementActions, PlacementStore } from "./placementStore.ts";
import type { PlacementState } from "./types.ts";

const StoreContext = createContext<PlacementStore | null>(null);
const ActionsContext = createContext<PlacementActions | null>(null);

export function WorkSpaceProvider({
  children,
  store,
  registry,
}: {
  children: ReactNode;
  store: PlacementStore;
  registry: WorkspaceRegistry;
}) {
  return (
    <StoreContext.Provider value={store}>
      <ActionsContext.Provider value={store.actions}>
        <WorkspaceRegistryProvider registry={registry}>{children}</WorkspaceRegistryProvider>
      </ActionsContext.Provider>
    </StoreContext.Provider>
  );
}

/**
 * Gives the views below their own openBox in place of the provider's (a
 * docked window routes the documents opened from inside it).
 */
export function OpenBoxScope({ openBox, children }: { openBox: OpenBox; children: ReactNode }) {
  const actions = useWorkSpaceActions();
  const scoped = useMemo(() => ({ ...actions, openBox }), [actions, openBox]);
  return <ActionsContext.Provider value={scoped}>{children}</ActionsContext.Provider>;
}

/** The placement operations; stable, so using them never re-renders. */
export function useWorkSpaceActions(): PlacementActions {
  const actions = useContext(ActionsContext);
  if (!actions) throw new Error("useWorkSpaceActions must be inside <WorkSpaceProvider>");
  return actions;
}

/** The window's openBox, or null outside the provider (a document view tested alone). */
export function useOpenBox(): OpenBox | null {
  return useContext(ActionsContext)?.openBox ?? null;
}

/**
 * The placement state, or the part of it that `select` picks. `select` must
 * return a part of the state (not a new object), so that views re-render
 * only when that part changes.
 */
export function useWorkSpaceState(): PlacementState;
export function useWorkSpaceState<T>(select: (state: PlacementState) => T): T;
export function useWorkSpaceState<T>(select?: (state: PlacementState) => T): T | PlacementState {
  const store = useContext(StoreContext);
  if (!store) throw new Error("useWorkSpaceState must be inside <WorkSpaceProvider>");
  const getSnapshot = (): T | PlacementState =>
    select ? select(store.getSnapshot()) : store.getSnapshot();
  return useSyncExternalStore<T | PlacementState>(store.subscribe, getSnapshot);
}
