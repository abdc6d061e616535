// The session's task saves in the view tree: the provider injects the store
// made with the session; the tasks tool reads it through useTaskSaves.

import { createContext, useContext, type ReactNode } from "react";
import type { TaskSaves } from "./taskSaves.ts";

const TaskSavesContext = createContext<TaskSaves | null>(null);

export function TaskSavesProvider({ store, children }: { store: TaskSaves; children: ReactNode }) {
  return <TaskSavesContext.Provider value={store}>{children}</TaskSavesContext.Provider>;
}

/**
 * The session's task saves; null outside a provider (a frame drawn on its
 * own, as in its tests), where the tool keeps nothing beyond its pane.
 */
export function useTaskSaves(): TaskSaves | null {
  return useContext(TaskSavesContext);
}
