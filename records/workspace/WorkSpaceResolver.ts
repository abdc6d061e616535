// The workspace resolver of a document window: creates the window's
// workspace for its document, starts and stops it with the window, and
// hands the document view its state and routines. The rules live in
// workspace.ts; this hook only wires them.

import { useEffect, useRef, useState, useSyncExternalStore, type RefObject } from "react";
import type { OpenBox } from "../../client/shell-bridge/index.ts";
import type { BoxConfig, DocRecord } from "./types.ts";
import { createWorkspace, type Workspace, type WorkspaceOptions } from "./workspace.ts";

/** What a window gives its workspace (the workspace's own options), and its actions' helpers. */
export interface WorkSpaceResolverInputs extends Pick<
  WorkspaceOptions,
  | "entity"
  | "documentId"
  | "preloadedData"
  | "preloadedBoxConfig"
  | "preloadedInitialData"
  | "readOnly"
  | "postFetch"
  | "registry"
> {
  /** For the window's actions, which come with document actions. */
  openBox?: OpenBox | undefined;
  setLookup?: ((lookup: Record<string, unknown>) => unknown) | undefined;
}

export interface WorkSpaceResolverResult {
  data: DocRecord | null;
  setData: Workspace["setData"];
  boxConfig: BoxConfig | null;
  loading: boolean;
  saving: boolean;
  hasUnsavedChanges: boolean;
  updateField: Workspace["updateField"];
  /** Always the current save routine. */
  saveRef: RefObject<() => Promise<void>>;
}

function create(given: WorkSpaceResolverInputs): Workspace {
  return createWorkspace({
    entity: given.entity,
    documentId: given.documentId,
    preloadedData: given.preloadedData,
    preloadedBoxConfig: given.preloadedBoxConfig,
    preloadedInitialData: given.preloadedInitialData,
    readOnly: given.readOnly,
    postFetch: given.postFetch,
    registry: given.registry,
  });
}

/**
 * Runs the workspace of one document window. A change of entity or document
 * id starts a new workspace; the preloads are read only when a workspace is
 * created (they come from window placement with the window).
 */
export function useWorkSpaceResolver(inputs: WorkSpaceResolverInputs): WorkSpaceResolverResult {
  const key = `${inputs.entity}\u0000${String(inputs.documentId ?? "")}`;
  const [current, setCurrent] = useState(() => ({ key, workspace: create(inputs) }));
  let workspace = current.workspace;
  if (current.key !== key) {
    workspace = create(inputs);
    setCurrent({ key, workspace });
  }

  useEffect(() => {
    workspace.setPostFetch(inputs.postFetch);
  }, [workspace, inputs.postFetch]);

  useEffect(() => {
    workspace.start();
    return () => {
      workspace.stop();
    };
  }, [workspace]);

  const snapshot = useSyncExternalStore(workspace.subscribe, workspace.getSnapshot);
  const saveRef = useRef(workspace.save);
  useEffect(() => {
    saveRef.current = workspace.save;
  }, [workspace]);

  return {
    data: snapshot.data,
    setData: workspace.setData,
    boxConfig: snapshot.boxConfig,
    loading: snapshot.loading,
    saving: snapshot.saving,
    hasUnsavedChanges: snapshot.hasUnsavedChanges,
    updateField: workspace.updateField,
    saveRef,
  };
}
