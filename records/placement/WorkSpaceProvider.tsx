// Window placement in the view tree: creates the placement store once,
// hands views its operations and state, follows pointer presses for where
// new windows appear, and publishes the openers on the shell bridge while
// it exists. It also puts the workspace registry in the tree. The rules live
// in placementStore.ts.

import {
  createContext,
  useContext,
  useEffect,
  useMemo,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { shellBridge, type OpenBox, type ShellBridge } from "../../client/shell-bridge/index.ts";
import { createWorkspaceRegistry, type WorkspaceRegistry } from "../workspace/registry.ts";
import { WorkspaceRegistryProvider } from "../workspace/WorkspaceRegistryProvider.tsx";
import {
  createPlacementStore,
  type PlacementActions,
  type PlacementStore,
} from "./placementStore.ts";
import type { PlacementState } from "./types.ts";

const StoreContext = createContext<PlacementStore | null>(null);
const ActionsContext = createContext<PlacementActions | null>(null);

export function WorkSpaceProvider({
  children,
  store: given,
  workspaces: givenWorkspaces,
  bridge = shellBridge,
}: {
  children: ReactNode;
  /** A prepared store (tests); by default one over local storage. */
  store?: PlacementStore;
  /** The session's workspace registry; by default one made for this tree. */
  workspaces?: WorkspaceRegistry;
  bridge?: ShellBridge;
}) {
  const [store] = useState<PlacementStore>(
    () => given ?? createPlacementStore({ postFetch: () => bridge.postFetch }),
  );
  const [workspaces] = useState(() => givenWorkspaces ?? createWorkspaceRegistry());

  useEffect(
    () => () => {
      store.dispose();
    },
    [store],
  );

  useEffect(() => {
    const { actions } = store;
    return bridge.publish({
      openBox: actions.openBox,
      openReport: actions.openReport,
      openSnapshotWindow: actions.openSnapshotWindow,
      openLiveSnapshotWindow: actions.openLiveSnapshotWindow,
      minimizeWindow: actions.minimizeFloat,
    });
  }, [store, bridge]);

  useEffect(() => {
    const onPointerDown = (event: PointerEvent) => {
      store.actions.notePointer(event.clientX, event.clientY);
    };
    // Capture, so presses that views stop still count.
    window.addEventListener("pointerdown", onPointerDown, true);
    return () => {
      window.removeEventListener("pointerdown", onPointerDown, true);
    };
  }, [store]);

  return (
    <StoreContext.Provider value={store}>
      <ActionsContext.Provider value={store.actions}>
        <WorkspaceRegistryProvider registry={workspaces}>{children}</WorkspaceRegistryProvider>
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
