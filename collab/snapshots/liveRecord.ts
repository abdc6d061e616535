// The live record a snapshot is compared with and restored into: the
// workspace of a pane that shows it (its data with the unsaved edits), else
// a copy fetched from the server for the comparison. Restoring always goes
// into the workspace, opening the record first when no pane shows it.

import { asRecord } from "../../client/decode/json.ts";
import type { OpenBox } from "../../client/shell-bridge/index.ts";
import type { PostFetch } from "../../client/request/request.ts";
import type { WorkspaceRegistry } from "../../records/index.ts";

type Rec = Record<string, unknown>;

/** How long a restore waits for the record it opened to load. */
export const OPEN_WAIT_MS = 15000;

/** The record's data in the registry's workspace; null when no pane shows it or it is loading. */
export function workspaceData(registry: WorkspaceRegistry, documentId: string): Rec | null {
  const snapshot = registry.workspaceOf(documentId)?.getSnapshot();
  return snapshot && !snapshot.loading ? snapshot.data : null;
}

/**
 * Calls the listener whenever the record's workspace enters or leaves the
 * registry or its state changes. Returns the removal.
 */
export function watchWorkspace(
  registry: WorkspaceRegistry,
  documentId: string,
  listener: () => void,
): () => void {
  let followed: ReturnType<WorkspaceRegistry["workspaceOf"]>;
  let stopFollowing: (() => void) | null = null;
  const follow = () => {
    const workspace = registry.workspaceOf(documentId);
    if (workspace !== followed) {
      stopFollowing?.();
      followed = workspace;
      stopFollowing = workspace ? workspace.subscribe(listener) : null;
    }
  };
  follow();
  const stopRegistry = registry.subscribe(() => {
    follow();
    listener();
  });
  return () => {
    stopRegistry();
    stopFollowing?.();
  };
}

/** The record as `api/crudFetch` answers it, without its layout; null for no record. */
export async function fetchLive(
  postFetch: PostFetch,
  entity: string,
  documentId: string,
): Promise<Rec | null> {
  const answer = asRecord(await postFetch("api/crudFetch", { document_id: documentId, entity }));
  if (answer === null) return null;
  const record = { ...answer };
  delete record.box_config;
  return record;
}

export interface RestoreDeps {
  registry: WorkspaceRegistry;
  openBox: OpenBox;
  /** Runs the give-up of a wait; setTimeout by default. */
  setTimeout?: (callback: () => void, ms: number) => unknown;
}

/** Waits until the record's workspace has loaded: its data, or null when loading failed or took too long. */
function loaded(deps: RestoreDeps, documentId: string): Promise<Rec | null> {
  const { registry } = deps;
  return new Promise((resolve) => {
    let settled = false;
    let stop: () => void = () => undefined;
    const settle = (data: Rec | null) => {
      if (settled) return;
      settled = true;
      stop();
      resolve(data);
    };
    const check = () => {
      const snapshot = registry.workspaceOf(documentId)?.getSnapshot();
      if (!snapshot || snapshot.loading) return;
      settle(snapshot.data);
    };
    stop = watchWorkspace(registry, documentId, check);
    (deps.setTimeout ?? globalThis.setTimeout)(() => {
      settle(null);
    }, OPEN_WAIT_MS);
    check();
  });
}

/**
 * Applies the patch `makePatch` builds from the live record to the record's
 * workspace as an unsaved edit, opening the record when no pane shows it.
 * Resolves to whether it was applied.
 */
export async function restoreIntoLive(
  deps: RestoreDeps,
  entity: string,
  documentId: string,
  makePatch: (live: Rec) => Rec,
): Promise<boolean> {
  if (deps.registry.workspaceOf(documentId) === undefined) deps.openBox(entity, documentId);
  const live = await loaded(deps, documentId);
  const handle = deps.registry.get(documentId);
  if (live === null || handle === undefined) return false;
  const patch = makePatch(handle.getData() ?? live);
  if (Object.keys(patch).length === 0) return false;
  handle.patchData(patch);
  return true;
}
