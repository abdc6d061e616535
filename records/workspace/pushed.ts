// What a pushed patch or prepend does to an open workspace. The realtime
// channel calls these for `emitWorkspacePatch` and `emitWorkspacePrepend`;
// after a patch it also calls the document's patch listeners and raises
// `socket:docPatch` itself, whether or not a workspace was found.

import type { WorkspaceRegistry } from "./registry.ts";
import type { DocRecord } from "./types.ts";

export interface PushedPatch {
  workspaceId: string | number;
  patch: DocRecord;
  /** True: an unsaved edit of the user's document; false: the server's truth. */
  dirty: boolean;
}

export interface PushedPrepend {
  workspaceId: string | number;
  prependKey: string;
  prependValue: unknown;
  dirty: boolean;
}

/**
 * Applies the patch to the open workspace under the id, if any: dirty as a
 * local edit, otherwise as server truth (shown at once and not unsaved,
 * while other unsaved edits stay, and a field the user changed too becomes
 * a conflict). Returns whether a workspace was found.
 */
export function applyWorkspacePatch(
  { workspaceId, patch, dirty }: PushedPatch,
  registry: Pick<WorkspaceRegistry, "get">,
): boolean {
  const handle = registry.get(String(workspaceId));
  if (!handle) return false;
  if (dirty) handle.patchData(patch);
  else handle.mergeServerPatch(patch);
  return true;
}

/**
 * Puts the value in front of the list under the key of the open workspace,
 * if any: dirty as a local edit, otherwise as server truth, so the baseline
 * holds the same new list. Returns whether a workspace was found.
 */
export function applyWorkspacePrepend(
  { workspaceId, prependKey, prependValue, dirty }: PushedPrepend,
  registry: Pick<WorkspaceRegistry, "get">,
): boolean {
  const handle = registry.get(String(workspaceId));
  if (!handle) return false;
  if (dirty) {
    handle.prependData(prependKey, prependValue);
  } else {
    const current = handle.getData()?.[prependKey];
    const list = Array.isArray(current) ? (current as unknown[]) : [];
    handle.updateData({ [prependKey]: [prependValue, ...list] });
  }
  return true;
}
