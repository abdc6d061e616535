// The workspace registry of a session: the one workspace of each open record,
// by record id (as text), held by the panes that show the record. Pushed
// patches, drag and drop between documents and the panes themselves reach a
// record's workspace here, so a window that moves between a dock and a
// floating window keeps its data, baseline and unsaved edits.

import type { DocRecord, WorkspaceHandle } from "./types.ts";
import { createWorkspace, type Workspace, type WorkspaceOptions } from "./workspace.ts";

export type DocPatchListener = (patch: DocRecord) => void;

export interface WorkspaceRegistry {
  /**
   * Takes a hold on the record's workspace and returns it. The first hold
   * creates and starts it (which fetches the record); a later one finds the
   * running workspace and gives it its request function. Every acquire is
   * paired with one release.
   */
  acquire: (
    entity: string,
    id: string | number,
    postFetch: WorkspaceOptions["postFetch"],
  ) => Workspace;
  /**
   * Gives back one hold. When the last is given back, the workspace stops
   * and leaves the registry on a later turn, unless it is acquired again
   * before: a pane that moves unmounts before its new pane mounts.
   */
  release: (id: string | number) => void;
  /** The running workspace of the record, or undefined when it is not open. */
  workspaceOf: (id: string | number) => Workspace | undefined;
  /** The record's workspace as the rest of the interface reaches it, or undefined. */
  get: (id: string | number) => WorkspaceHandle | undefined;
  /** The ids (as text) of the records whose workspaces are in the registry. */
  ids: () => string[];
  /** Called whenever a workspace enters or leaves the registry. */
  subscribe: (listener: () => void) => () => void;
  /** Adds a listener of the record's pushed patches; returns its removal. */
  onPatch: (id: string | number, listener: DocPatchListener) => () => void;
  /**
   * Hands a pushed patch to every listener of the record. A listener that
   * throws does not keep the others from it; the first error is thrown
   * again once all have run.
   */
  notifyPatch: (id: string | number, patch: DocRecord) => void;
  /**
   * Fetches every open record again and merges it under its unsaved edits
   * (the realtime channel came back: pushes may have been missed).
   */
  catchUp: () => Promise<void>;
  /** Stops every workspace and drops every listener (the session ends). */
  dispose: () => void;
}

export interface WorkspaceRegistryOptions {
  /** Runs the deferred stop of a released workspace; the next turn of the event loop by default. */
  defer?: ((callback: () => void) => void) | undefined;
  /** Given to every workspace the registry creates. */
  timers?: WorkspaceOptions["timers"];
  log?: WorkspaceOptions["log"];
}

interface Entry {
  workspace: Workspace;
  holders: number;
  /** A deferred stop is waiting for its turn. */
  closing: boolean;
}

const nextTurn = (callback: () => void) => {
  globalThis.setTimeout(callback, 0);
};

export function createWorkspaceRegistry(options: WorkspaceRegistryOptions = {}): WorkspaceRegistry {
  const defer = options.defer ?? nextTurn;
  const entries = new Map<string, Entry>();
  const patchListeners = new Map<string, Set<DocPatchListener>>();
  const listeners = new Set<() => void>();

  function changed() {
    for (const listener of [...listeners]) listener();
  }

  /**
   * The record is no longer shown anywhere: its workspace stops and leaves.
   * Whatever a closed record gives back to the server (its lock) goes here.
   */
  function close(key: string, entry: Entry) {
    entries.delete(key);
    entry.workspace.stop();
    changed();
  }

  return {
    acquire(entity, id, postFetch) {
      const key = String(id);
      const held = entries.get(key);
      if (held) {
        held.holders += 1;
        held.workspace.setPostFetch(postFetch);
        return held.workspace;
      }
      const workspace = createWorkspace({
        entity,
        documentId: key,
        postFetch,
        timers: options.timers,
        log: options.log,
      });
      entries.set(key, { workspace, holders: 1, closing: false });
      workspace.start();
      changed();
      return workspace;
    },
    release(id) {
      const key = String(id);
      const entry = entries.get(key);
      if (!entry || entry.holders === 0) return;
      entry.holders -= 1;
      if (entry.holders > 0 || entry.closing) return;
      entry.closing = true;
      defer(() => {
        entry.closing = false;
        if (entry.holders === 0 && entries.get(key) === entry) close(key, entry);
      });
    },
    workspaceOf: (id) => entries.get(String(id))?.workspace,
    get: (id) => entries.get(String(id))?.workspace.handle,
    ids: () => [...entries.keys()],
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    onPatch(id, listener) {
      const key = String(id);
      let set = patchListeners.get(key);
      if (!set) {
        set = new Set();
        patchListeners.set(key, set);
      }
      set.add(listener);
      return () => {
        const current = patchListeners.get(key);
        current?.delete(listener);
        if (current?.size === 0) patchListeners.delete(key);
      };
    },
    notifyPatch(id, patch) {
      const set = patchListeners.get(String(id));
      if (!set) return;
      let failure: { error: unknown } | null = null;
      for (const listener of [...set]) {
        try {
          listener(patch);
        } catch (error) {
          failure ??= { error };
        }
      }
      if (failure) throw failure.error;
    },
    async catchUp() {
      await Promise.all([...entries.values()].map((entry) => entry.workspace.catchUp()));
    },
    dispose() {
      for (const [key, entry] of [...entries]) close(key, entry);
      patchListeners.clear();
    },
  };
}
