// What each event pushed by the server does. Payloads arrive as untyped JSON;
// an event whose payload lacks what it needs is ignored, as are unknown user
// actions and unknown organisation-wide updates.

import { asRecord, isId, isRecord, type JsonObject } from "../../client/decode/json.ts";
import { mergeFlaggedDocs } from "../../records/config/lookupRules.ts";
import type { ConfigStore } from "../../records/config/configStore.ts";
import type { PushedPatch, PushedPrepend } from "../../records/workspace/pushed.ts";
import type { DocRecord } from "../../records/workspace/types.ts";
import type { EventHandlers } from "../../client/realtime/channel.ts";
import type { ShellBridge } from "../../client/shell-bridge/index.ts";

/** Window event raised for every pushed patch, with `docId` (text) and `patch`. */
export const DOC_PATCH_EVENT = "socket:docPatch";
/** Window event of a server's request to run a named client function. */
export const EXECUTE_FUNCTION_EVENT = "socket:executeFunction";

export interface DocPatchDetail {
  docId: string;
  patch: DocRecord;
}

export interface ExecuteFunctionDetail {
  functionName: string;
}

/** The owners of pushed data. */
export interface PushTargets {
  config: Pick<
    ConfigStore,
    | "setLinkCount"
    | "setReminderCount"
    | "setFlagCount"
    | "setLockedDocs"
    | "setFlaggedDocs"
    | "socketUpdateTableRow"
  >;
  /** Applies a patch to the open workspace of the id, if any. */
  applyWorkspacePatch: (pushed: PushedPatch) => unknown;
  /** Applies a prepend to the open workspace of the id, if any. */
  applyWorkspacePrepend: (pushed: PushedPrepend) => unknown;
  /** Hands a patch to the record's patch listeners (the workspace registry's `notifyPatch`). */
  notifyPatch: (docId: string, patch: DocRecord) => void;
  /** Read when a forced opening arrives: window placement publishes `openBox` later. */
  shellBridge: Pick<ShellBridge, "openBox">;
  /** Raises a window event for views. */
  raise: (name: string, detail: DocPatchDetail | ExecuteFunctionDetail) => void;
}

function isCount(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

/** The handler of every server event, by event name. */
export function pushedEvents(targets: PushTargets, signOut: () => void): EventHandlers {
  const { config } = targets;

  function userUpdate(action: JsonObject) {
    switch (action.label) {
      case "goOffline":
        signOut();
        return;
      case "linkCount":
        if (isCount(action.count)) config.setLinkCount(action.count);
        return;
      case "reminderCount":
        if (isCount(action.count)) config.setReminderCount(action.count);
        return;
      case "executeFunction":
        if (typeof action.functionName === "string") {
          targets.raise(EXECUTE_FUNCTION_EVENT, { functionName: action.functionName });
        }
        return;
      case "forceOpenDoc":
        if (typeof action.entity === "string" && isId(action._id)) {
          targets.shellBridge.openBox?.(action.entity, action._id);
        }
        return;
      default:
        return;
    }
  }

  function allUpdate(name: unknown, doc: unknown) {
    switch (name) {
      case "flagCount":
        if (isCount(doc)) config.setFlagCount(doc);
        return;
      case "lockedDocs":
        if (isRecord(doc)) config.setLockedDocs(doc);
        return;
      case "flaggedDocs":
        if (isRecord(doc)) {
          config.setFlaggedDocs((previous) => mergeFlaggedDocs(previous, doc));
        }
        return;
      default:
        return;
    }
  }

  return {
    emitWorkspaceRefresh(payload) {
      if (!isRecord(payload) || typeof payload.entity !== "string") return;
      const dataDoc = asRecord(payload.dataDoc);
      config.socketUpdateTableRow(payload.entity, dataDoc, payload.newDocument === true);
    },
    emitWorkspacePatch(payload) {
      if (!isRecord(payload) || !isId(payload.workspaceId) || !isRecord(payload.patch)) return;
      const docId = String(payload.workspaceId);
      const patch = payload.patch;
      targets.applyWorkspacePatch({ workspaceId: docId, patch, dirty: payload.dirty === true });
      targets.notifyPatch(docId, patch);
      targets.raise(DOC_PATCH_EVENT, { docId, patch });
    },
    emitWorkspacePrepend(payload) {
      if (!isRecord(payload) || !isId(payload.workspaceId)) return;
      if (typeof payload.prependKey !== "string") return;
      targets.applyWorkspacePrepend({
        workspaceId: String(payload.workspaceId),
        prependKey: payload.prependKey,
        prependValue: payload.prependValue,
        dirty: payload.dirty === true,
      });
    },
    emitUserUpdate(payload) {
      if (isRecord(payload) && isRecord(payload.action)) userUpdate(payload.action);
    },
    emitAllUpdate(payload) {
      if (isRecord(payload)) allUpdate(payload.updateName, payload.updateDoc);
    },
  };
}
