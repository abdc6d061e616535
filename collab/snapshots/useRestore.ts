// A snapshot window's link to the live record: the record to compare with
// (kept current while a pane shows it) and the restore of differences into
// it. The rules live in restore.ts and liveRecord.ts.

import { useCallback, useEffect, useState, useSyncExternalStore } from "react";
import { idText } from "../../client/decode/json.ts";
import { useShellBridge } from "../../client/shell-bridge/ShellBridgeProvider.tsx";
import { useWorkSpaceActions, useWorkspaceRegistry } from "../../records/index.ts";
import { fetchLive, restoreIntoLive, watchWorkspace, workspaceData } from "./liveRecord.ts";
import { restorePatch, type Difference } from "./restore.ts";
import type { SnapshotPayload } from "./stepping.ts";

type Rec = Record<string, unknown>;

export interface SnapshotRestore {
  /** The snapshot's state (null: nothing to restore from). */
  snapshot: Rec | null;
  /** The live record now; null until known. */
  live: Rec | null;
  restore: (differences: readonly Difference[]) => void;
}

const NOTHING = () => () => undefined;

export const RESTORE_ERROR = "[SnapshotRestore]";

export function useSnapshotRestore(payload: SnapshotPayload): SnapshotRestore {
  const registry = useWorkspaceRegistry();
  const { openBox } = useWorkSpaceActions();
  const bridge = useShellBridge();
  const snapshot = payload.data;
  const documentId = idText(snapshot?._id);
  const entity = payload.entity;

  const open = useSyncExternalStore(
    useCallback(
      (listener: () => void) =>
        documentId === null ? NOTHING() : watchWorkspace(registry, documentId, listener),
      [registry, documentId],
    ),
    () => (documentId === null ? null : workspaceData(registry, documentId)),
  );

  // Without a pane of the record, a fetched copy stands for it; once a pane
  // showed it, the copy is fetched again (the record may have been saved).
  const [fetched, setFetched] = useState<{ id: string; data: Rec | null } | null>(null);
  const [shown, setShown] = useState(open !== null);
  if (shown !== (open !== null)) {
    setShown(open !== null);
    if (open !== null) setFetched(null);
  }
  const needsCopy = open === null && documentId !== null && entity !== null;
  useEffect(() => {
    if (!needsCopy || fetched?.id === documentId) return;
    const postFetch = bridge.postFetch;
    if (!postFetch) return;
    let current = true;
    fetchLive(postFetch, entity, documentId)
      .then((data) => {
        if (current) setFetched({ id: documentId, data });
      })
      .catch(() => {
        // The request client has shown the failure: no restore controls.
      });
    return () => {
      current = false;
    };
  }, [needsCopy, fetched, documentId, entity, bridge]);

  const live = open ?? (fetched !== null && fetched.id === documentId ? fetched.data : null);
  const restore = useCallback(
    (differences: readonly Difference[]) => {
      if (snapshot === null || documentId === null || entity === null) return;
      if (differences.length === 0) return;
      restoreIntoLive({ registry, openBox }, entity, documentId, (now) =>
        restorePatch(now, snapshot, differences),
      ).catch((error: unknown) => {
        console.error(RESTORE_ERROR, error);
      });
    },
    [registry, openBox, snapshot, documentId, entity],
  );
  return { snapshot, live, restore };
}
