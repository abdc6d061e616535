// The process-wide workspace registry and document patch listeners: every
// open workspace reachable by its document id (as text), so that pushed
// patches, drag and drop between documents and window moves reach a
// document from outside its window.

import type { BoxConfig, DocRecord, WorkspaceHandle } from "./types.ts";

export type DocPatchListener = (patch: DocRecord) => void;

/**
 * Listeners of pushed patches, one per document id (as text). Setting an id
 * replaces its previous listener; views remove their own when they stop.
 */
export const docPatchListeners = new Map<string, DocPatchListener>();

export interface WorkspaceRegistry {
  /** The workspace under the id, or undefined when that document is not open. */
  get: (id: string | number) => WorkspaceHandle | undefined;
  /**
   * Registers the handle under the id, replacing an earlier one. Returns the
   * removal for the caller's own registration: it removes the entry only
   * while it still holds this handle, so a window that closes cannot take a
   * newer window's registration of the same document with it.
   */
  register: (id: string | number, handle: WorkspaceHandle) => () => void;
  /** Removes whatever is registered under the id. */
  remove: (id: string | number) => void;
}

export function createWorkspaceRegistry(): WorkspaceRegistry {
  const handles = new Map<string, WorkspaceHandle>();
  return {
    get: (id) => handles.get(String(id)),
    register(id, handle) {
      const key = String(id);
      handles.set(key, handle);
      return () => {
        if (handles.get(key) === handle) handles.delete(key);
      };
    },
    remove: (id) => void handles.delete(String(id)),
  };
}

/** The interface's one registry. */
export const workspaceRegistry: WorkspaceRegistry = createWorkspaceRegistry();

/** The workspace of a document id in the interface's registry, or undefined. */
export function getWorkspace(id: string): WorkspaceHandle | undefined {
  return workspaceRegistry.get(id);
}

/** A document's data, box config and baseline, for a window that takes it over. */
export interface WorkspacePreloads {
  data: DocRecord | null;
  boxConfig: BoxConfig | null;
  initialData: DocRecord | null;
}

/** The latest state of a document's workspace; all null when it is not open. */
export function readWorkspacePreloads(
  id: string | number,
  registry: WorkspaceRegistry = workspaceRegistry,
): WorkspacePreloads {
  const handle = registry.get(id);
  if (!handle) return { data: null, boxConfig: null, initialData: null };
  return {
    data: handle.getData(),
    boxConfig: handle.getBoxConfig(),
    initialData: handle.getInitialData(),
  };
}
