// A view's attachment to the workspace of the record it shows. A record with
// an id uses the registry's workspace, held while the view shows it, so every
// pane of the record shows one state and a pane that moves keeps it; a record
// without an id (a snapshot) gets a workspace of the view's own. The rules
// live in workspace.ts; this hook only wires them.

import { useEffect, useState, useSyncExternalStore } from "react";
import type { BoxConfig, DocRecord } from "./types.ts";
import {
  createWorkspace,
  type GivenRecord,
  type Workspace,
  type WorkspaceOptions,
  type WorkspaceConflict,
  type WorkspaceSnapshot,
} from "./workspace.ts";
import { useWorkspaceRegistry } from "./WorkspaceRegistryProvider.tsx";

export interface WorkspaceInputs {
  postFetch: WorkspaceOptions["postFetch"];
  /** Only a record without an id runs read-only; panes of a record with one share its workspace. */
  readOnly?: boolean | undefined;
  /** For a record without an id: the record to show. */
  record?: GivenRecord | null | undefined;
}

export interface WorkspaceView {
  data: DocRecord | null;
  boxConfig: BoxConfig | null;
  loading: boolean;
  saving: boolean;
  hasUnsavedChanges: boolean;
  conflicts: readonly WorkspaceConflict[];
  setData: Workspace["setData"];
  updateField: Workspace["updateField"];
  save: Workspace["save"];
  keepMine: Workspace["keepMine"];
  takeTheirs: Workspace["takeTheirs"];
}

/** What a view shows until its workspace is in the registry. */
const WAITING: WorkspaceSnapshot = {
  data: null,
  boxConfig: null,
  baseline: null,
  loading: true,
  saving: false,
  version: 0,
  hasUnsavedChanges: false,
  conflicts: [],
};
const waiting = () => WAITING;
const noSubscription = () => () => undefined;
const ignore = () => undefined;
const nothingToSave = () => Promise.resolve();

/**
 * The workspace of the record with the entity and document id, and its
 * state. A change of entity or id attaches the view to that record's
 * workspace instead.
 */
export function useWorkspace(
  entity: string,
  documentId: string | number | null | undefined,
  inputs: WorkspaceInputs,
): WorkspaceView {
  const registry = useWorkspaceRegistry();
  const id =
    documentId === null || documentId === undefined || documentId === ""
      ? null
      : String(documentId);
  const { postFetch } = inputs;

  useEffect(() => {
    if (id === null) return;
    registry.acquire(entity, id, postFetch);
    return () => {
      registry.release(id);
    };
  }, [registry, entity, id, postFetch]);
  const shared = useSyncExternalStore(registry.subscribe, () =>
    id === null ? undefined : registry.workspaceOf(id),
  );
  const own = useOwnWorkspace(
    id === null
      ? { entity, record: inputs.record ?? null, readOnly: inputs.readOnly ?? false, postFetch }
      : null,
  );

  const workspace = shared ?? own;
  const snapshot = useSyncExternalStore(
    workspace?.subscribe ?? noSubscription,
    workspace?.getSnapshot ?? waiting,
  );
  return {
    data: snapshot.data,
    boxConfig: snapshot.boxConfig,
    loading: snapshot.loading,
    saving: snapshot.saving,
    hasUnsavedChanges: snapshot.hasUnsavedChanges,
    conflicts: snapshot.conflicts,
    setData: workspace?.setData ?? ignore,
    updateField: workspace?.updateField ?? ignore,
    save: workspace?.save ?? nothingToSave,
    keepMine: workspace?.keepMine ?? ignore,
    takeTheirs: workspace?.takeTheirs ?? ignore,
  };
}

interface OwnInputs {
  entity: string;
  record: GivenRecord | null;
  readOnly: boolean;
  postFetch: WorkspaceOptions["postFetch"];
}

interface Own {
  entity: string | null;
  data: DocRecord | null;
  boxConfig: BoxConfig | null;
  workspace: Workspace | undefined;
}

function made(inputs: OwnInputs | null): Own {
  if (!inputs) return { entity: null, data: null, boxConfig: null, workspace: undefined };
  return {
    entity: inputs.entity,
    data: inputs.record?.data ?? null,
    boxConfig: inputs.record?.boxConfig ?? null,
    workspace: createWorkspace({
      entity: inputs.entity,
      record: inputs.record,
      readOnly: inputs.readOnly,
      postFetch: inputs.postFetch,
    }),
  };
}

/** The view's own workspace of a record without an id; a new one for another record. */
function useOwnWorkspace(inputs: OwnInputs | null): Workspace | undefined {
  const [current, setCurrent] = useState(() => made(inputs));
  let workspace = current.workspace;
  if (
    current.entity !== (inputs?.entity ?? null) ||
    current.data !== (inputs?.record?.data ?? null) ||
    current.boxConfig !== (inputs?.record?.boxConfig ?? null)
  ) {
    const next = made(inputs);
    workspace = next.workspace;
    setCurrent(next);
  }

  const postFetch = inputs?.postFetch;
  useEffect(() => {
    if (workspace && postFetch) workspace.setPostFetch(postFetch);
  }, [workspace, postFetch]);
  useEffect(() => {
    if (!workspace) return;
    workspace.start();
    return () => {
      workspace.stop();
    };
  }, [workspace]);
  return workspace;
}
