// The frame side of a document window: the state its header, footer and
// drawer draw (title, save state, box configuration, the right slot, the
// snapshot context, the graph list, the task, flag and share summaries, the
// action handler) and the window controller through which the body fills it.
// The controller is stable for the window's life; its record binding goes to
// the page's drop-target registry under the window's id.

import { useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import type {
  ActionHandler,
  BoxConfigCtx,
  FlagsCtx,
  GraphRef,
  LinksCtx,
  ReminderCtx,
  SaveCtx,
  SnapshotCtx,
  WindowController,
} from "../../records/index.ts";
import type { DropTargetRegistry } from "../drag/dropTargets.ts";

export interface WindowFrameState {
  controller: WindowController;
  /** Null until the body names the window. */
  title: string | null;
  save: SaveCtx;
  box: BoxConfigCtx;
  rightSlot: ReactNode;
  snapshotCtx: SnapshotCtx;
  graphList: readonly GraphRef[];
  reminderCtx: ReminderCtx;
  flagsCtx: FlagsCtx;
  linksCtx: LinksCtx;
  /** The header menu's actions go here; null until the body sets it. */
  actionHandler: ActionHandler | null;
}

export const INITIAL_SAVE_CTX: SaveCtx = {
  hasUnsavedChanges: false,
  saving: false,
  inactive: false,
  temp: true,
};

export const INITIAL_BOX_CONFIG_CTX: BoxConfigCtx = {
  headerTitleClass: null,
  canSave: false,
  canFiles: false,
  headerMenu: [],
  documentId: null,
  entity: null,
};

export const INITIAL_SNAPSHOT_CTX: SnapshotCtx = { documentId: null, entity: null };

export const INITIAL_REMINDER_CTX: ReminderCtx = { date: null, assignedUser: null, notes: null };

export const INITIAL_FLAGS_CTX: FlagsCtx = {
  document_flagged: false,
  documentId: null,
  entity: null,
};

export const INITIAL_LINKS_CTX: LinksCtx = { documentId: null, entity: null, documentTitle: "TBD" };

const NO_GRAPH: readonly GraphRef[] = [];

/** Where the window's record binding goes: the registry (null without one) and the window's id. */
export interface DropTargetBinding {
  registry: DropTargetRegistry | null;
  windowId: string;
}

export function useWindowFrame(binding: DropTargetBinding): WindowFrameState {
  const [title, setTitle] = useState<string | null>(null);
  const [save, setSave] = useState<SaveCtx>(INITIAL_SAVE_CTX);
  const [box, setBox] = useState<BoxConfigCtx>(INITIAL_BOX_CONFIG_CTX);
  const [rightSlot, setRightSlot] = useState<ReactNode>(null);
  const [snapshotCtx, setSnapshotCtx] = useState<SnapshotCtx>(INITIAL_SNAPSHOT_CTX);
  const [graphList, setGraphList] = useState<readonly GraphRef[]>(NO_GRAPH);
  const [reminderCtx, setReminderCtx] = useState<ReminderCtx>(INITIAL_REMINDER_CTX);
  const [flagsCtx, setFlagsCtx] = useState<FlagsCtx>(INITIAL_FLAGS_CTX);
  const [linksCtx, setLinksCtx] = useState<LinksCtx>(INITIAL_LINKS_CTX);
  // A handler is a function: kept in a wrapper so the state setter stores it rather than calls it.
  const [action, setAction] = useState<{ handler: ActionHandler | null }>({ handler: null });
  // The controller is made once; the binding it reports to is read at the call.
  const bound = useRef(binding);
  useEffect(() => {
    bound.current = binding;
  });
  const controller = useMemo<WindowController>(
    () => ({
      setTitle,
      setSaveCtx: setSave,
      setBoxConfigCtx: setBox,
      setActionHandler: (handler) => {
        setAction({ handler });
      },
      setRightSlot: (content) => {
        setRightSlot(content ?? null);
      },
      setSnapshotCtx,
      setGraphCtx: setGraphList,
      setReminderCtx,
      setFlagsCtx,
      setLinksCtx,
      setWinMeta: (documentId, entity) => {
        bound.current.registry?.setWinMeta(bound.current.windowId, documentId, entity);
      },
      clearWinMeta: () => {
        bound.current.registry?.clearWinMeta(bound.current.windowId);
      },
    }),
    [],
  );
  return {
    controller,
    title,
    save,
    box,
    rightSlot,
    snapshotCtx,
    graphList,
    reminderCtx,
    flagsCtx,
    linksCtx,
    actionHandler: action.handler,
  };
}
