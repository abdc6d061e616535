// Reads one slice of the dashboard's state; a view re-renders only when its
// slice changes.

import { useSyncExternalStore } from "react";
import type { DashboardState, DashboardStore } from "./dashboardStore.ts";

export function useDashboard<T>(store: DashboardStore, select: (state: DashboardState) => T): T {
  return useSyncExternalStore(store.subscribe, () => select(store.getState()));
}
