// The shapes the workspace store works on. Records are plain JSON-like
// objects from the server; the store never looks inside them beyond the
// fields it names.

/** A record (document) of some entity: its fields by name. */
export type DocRecord = Record<string, unknown>;

/** The server's layout configuration of a document window (`box_config`). */
export type BoxConfig = Record<string, unknown>;

/** Options of updateData. */
export interface UpdateDataOptions {
  /** Also takes the new data as the baseline: no unsaved changes remain. */
  resetDirty?: boolean;
}

/**
 * One open workspace as the rest of the interface reaches it by document id.
 * Every read returns the latest state, also between screen updates.
 */
export interface WorkspaceHandle {
  entity: string;
  getData: () => DocRecord | null;
  getBoxConfig: () => BoxConfig | null;
  getInitialData: () => DocRecord | null;
  /** Applies a change that is already the server's truth. */
  updateData: (partial: DocRecord, options?: UpdateDataOptions) => void;
  /**
   * Takes a change someone else saved (a pushed patch) as the new baseline
   * under the unsaved edits: a field the user has also changed keeps the
   * user's value and becomes a conflict to settle.
   */
  mergeServerPatch: (patch: DocRecord) => void;
  /** Applies a change as an unsaved local edit. */
  patchData: (patch: DocRecord) => void;
  /** Puts one value in front of a list field as an unsaved local edit. */
  prependData: (key: string, value: unknown) => void;
}
