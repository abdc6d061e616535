// The document view as a window's body: the session's request function and
// shared select lists come from the session configuration; the window's
// openBox and the open documents from window placement.

import { useMemo } from "react";
import { useConfigSelector, useConfigStore } from "../config/ConfigProvider.tsx";
import { useWorkSpaceActions, useWorkSpaceState } from "../placement/WorkSpaceProvider.tsx";
import type { PlacementState } from "../placement/types.ts";
import { DocumentView, type DocumentViewProps } from "./DocumentView.tsx";

/**
 * The ids of the documents in a dock or a floating window that is not
 * minimised, as one text (a line each, sorted), so that moving a window
 * changes nothing here.
 */
export function openDocumentKey(state: PlacementState): string {
  const ids: string[] = [];
  if (state.dockLeft) ids.push(state.dockLeft.documentId);
  if (state.dockRight) ids.push(state.dockRight.documentId);
  for (const win of state.floats) if (!win.minimized) ids.push(win.id);
  return ids.sort().join("\n");
}

export function WindowDocument(
  props: Omit<DocumentViewProps, "postFetch" | "globalSelects" | "lists">,
) {
  const { postFetch } = useConfigStore();
  const globalSelects = useConfigSelector((state) => state.globalSelects);
  const entityMap = useConfigSelector((state) => state.entityMap);
  const timeZone = useConfigSelector((state) => state.defaultTZ);
  const { openBox } = useWorkSpaceActions();
  const openKey = useWorkSpaceState(openDocumentKey);
  const openIds = useMemo(() => new Set(openKey === "" ? [] : openKey.split("\n")), [openKey]);
  const lists = useMemo(
    () => ({
      openBox,
      openIds,
      entityName: (entity: string) => entityMap[entity],
      timeZone,
    }),
    [openBox, openIds, entityMap, timeZone],
  );
  return (
    <DocumentView {...props} postFetch={postFetch} globalSelects={globalSelects} lists={lists} />
  );
}
