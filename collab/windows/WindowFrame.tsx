// The frame of a document window, docked or floating: the header (FrameHeader),
// the body (the record's document view, a snapshot or a report), the footer
// with the record's tools (ToolFooter) and the tool drawer over the body. The
// body fills the frame's state through the window controller. The frame
// enters its element in the page's drop-target registry under its window id
// while it is shown. Closing with unsaved changes asks first; the close
// releases the record's lock when no other pane shows the record.

import {
  useEffect,
  useRef,
  useState,
  useSyncExternalStore,
  type PointerEvent as ReactPointerEvent,
  type ReactNode,
  type RefObject,
} from "react";
import {
  useConfigSelector,
  useConfigStore,
  useWorkSpaceActions,
  useWorkSpaceState,
  useWorkspaceRegistry,
  WindowDocument,
  type DockSide,
  type FloatWindow,
  type WorkspaceRegistry,
  windowTitle,
} from "../../records/index.ts";
import { useDropTargets } from "../drag/DragContext.tsx";
import { usePaneFiles } from "../files/usePaneFiles.ts";
import { usePresence } from "../presence/Presence.tsx";
import { ReportBody } from "../reports/ReportWindow.tsx";
import { SnapshotBody } from "../snapshots/SnapshotWindow.tsx";
import { FrameHeader } from "./FrameHeader.tsx";
import { dockCompaction, type Rect } from "./geometry.ts";
import { lockToRelease, type ClosingPane } from "./lockRelease.ts";
import { lockStateOf, type ToolMenuKey } from "./locks.ts";
import { ToolDrawer } from "./ToolDrawer.tsx";
import { ToolFooter } from "./ToolFooter.tsx";
import type { ToolKey } from "./tools.ts";
import { useWindowFrame } from "./useWindowFrame.ts";
import "./windows.css";

export interface DockPlacement {
  at: "dock";
  side: DockSide;
}

export interface FloatPlacement {
  at: "float";
  win: FloatWindow;
  /** Where the window is now; a clip hands it on to the window it displaces. */
  rect: Rect;
  element: RefObject<HTMLDivElement | null>;
  /** Presses on the header (a floating window drags by it). */
  onHeaderPointerDown: (event: ReactPointerEvent<HTMLDivElement>) => void;
  /** Presses on the footer's resize grip. */
  onResizePointerDown: (event: ReactPointerEvent<HTMLButtonElement>) => void;
}

/** What a window shows: a live record, a snapshot, a report, or a text. */
export type FrameContent =
  | { entity: string; documentId: string }
  | { snapshot: FloatWindow }
  | { report: FloatWindow }
  | { placeholder: string };

type DataAttributes = Record<`data-${string}`, string | undefined>;

/** The width of an element as it is laid out, followed while it lives; null until known. */
function useWidth(element: RefObject<HTMLDivElement | null>): number | null {
  const [width, setWidth] = useState<number | null>(null);
  useEffect(() => {
    const node = element.current;
    if (!node) return;
    // The observer reports the first width as soon as it observes.
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver((entries) => {
      const seen = entries.at(-1)?.contentRect.width;
      if (seen !== undefined && seen > 0) setWidth(seen);
    });
    observer.observe(node);
    return () => {
      observer.disconnect();
    };
  }, [element]);
  return width;
}

export function WindowFrame({
  placement,
  content,
  readOnly,
}: {
  placement: DockPlacement | FloatPlacement;
  content: FrameContent;
  readOnly: boolean;
}) {
  const windowId = placement.at === "dock" ? `dock-${placement.side}` : placement.win.id;
  const dropTargets = useDropTargets();
  const frame = useWindowFrame({ registry: dropTargets, windowId });
  const registry = useWorkspaceRegistry();
  const actions = useWorkSpaceActions();
  const { postFetch } = useConfigStore();
  const capacity = useWorkSpaceState((state) => state.dockCapacity);
  const record = "entity" in content ? content : null;
  const documentId = record?.documentId ?? null;
  const lockEntry = useConfigSelector((state) =>
    documentId !== null && Object.hasOwn(state.lockedDocs, documentId)
      ? state.lockedDocs[documentId]
      : undefined,
  );
  const currentUserId = useConfigSelector((state) => state.currentUserId);
  const lock = lockStateOf(lockEntry, currentUserId);
  const people = usePresence(documentId, frame.save.hasUnsavedChanges);
  const [tool, setTool] = useState<ToolKey | null>(null);
  const [confirming, setConfirming] = useState(false);

  const ownElement = useRef<HTMLDivElement>(null);
  const element = placement.at === "float" ? placement.element : ownElement;
  const width = useWidth(element);
  const compaction = placement.at === "dock" && width !== null ? dockCompaction(width) : "full";

  // The page's drop targets find this window under the pointer while it is shown.
  useEffect(() => {
    const node = element.current;
    if (!dropTargets || !node) return;
    dropTargets.register(windowId, node);
    return () => {
      dropTargets.unregister(windowId);
    };
  }, [dropTargets, windowId, element]);

  // The record's pushed file list, its uploads and its file drops (a report or snapshot takes none).
  const paneFiles = usePaneFiles({
    windowId,
    dropTargets,
    workspaces: registry,
    listDocumentId: frame.box.documentId,
    folder: record,
  });
  const uploading = useSyncExternalStore(
    paneFiles.files.subscribe,
    () => paneFiles.files.getState().uploading,
  );

  // A floating window's record title reaches its minimised button and the saved window list.
  const { updateFloatTitle } = actions;
  const floating = placement.at === "float" ? placement.win : null;
  const named = frame.title;
  useEffect(() => {
    if (floating && named !== null && named !== floating.title) {
      updateFloatTitle(floating.id, named);
    }
  }, [floating, named, updateFloatTitle]);

  const closeNow = () => {
    const closing: ClosingPane =
      placement.at === "dock" ? placement : { at: "float", id: placement.win.id };
    const released = lockToRelease(actions.getPlacement(), closing);
    // Not waited for: a failed release shows its toast and never keeps the pane open.
    if (released !== null) postFetch("api/closeLock", { document_id: released }).catch(ignore);
    if (placement.at === "dock") actions.closeDock(placement.side);
    else actions.closeFloat(placement.win.id);
  };
  const onClose = () => {
    if (frame.save.hasUnsavedChanges) setConfirming(true);
    else closeNow();
  };

  const onMenuEntry = (key: ToolMenuKey) => {
    if (key === "lock" || key === "unlock") {
      // The pushed lock map shows the outcome; nothing changes here until it comes.
      if (documentId !== null)
        postFetch("api/toggleLock", { document_id: documentId }).catch(ignore);
      return;
    }
    toggleTool(key);
  };
  const toggleTool = (key: ToolKey) => {
    setTool((open) => (open === key ? null : key));
  };

  const title =
    placement.at === "dock"
      ? (frame.title ?? fallbackTitle(registry, record) ?? "")
      : (frame.title ?? (placement.win.title || placement.win.kind));
  const inFloat = placement.at === "float" ? placement : null;
  const snapshot = "snapshot" in content;
  const rootClass = [
    "tile-pane",
    inFloat ? "win" : "tile-dock",
    compaction === "ultra" ? "tile-pane--compact" : "",
  ]
    .filter(Boolean)
    .join(" ");
  const root: DataAttributes & { className: string } = {
    className: rootClass,
    "data-window-id": windowId,
    "data-document-id": documentId ?? undefined,
    ...(inFloat
      ? { "data-testid": "floating-window", "data-kind": inFloat.win.kind }
      : { "data-side": placement.at === "dock" ? placement.side : undefined }),
  };

  return (
    <div
      {...root}
      ref={element}
      data-compaction={placement.at === "dock" ? compaction : undefined}
      style={
        inFloat
          ? {
              left: inFloat.rect.x,
              top: inFloat.rect.y,
              width: inFloat.rect.w,
              height: inFloat.rect.h,
              zIndex: inFloat.win.zIndex,
            }
          : undefined
      }
      onPointerDown={
        inFloat
          ? () => {
              actions.focusFloat(inFloat.win.id);
            }
          : undefined
      }
    >
      <FrameHeader
        place={
          inFloat
            ? { at: "float", win: inFloat.win, rect: inFloat.rect, snapshot }
            : { at: "dock", side: placement.at === "dock" ? placement.side : "left" }
        }
        frame={frame}
        actions={actions}
        capacity={capacity}
        compaction={compaction}
        readOnly={readOnly}
        title={title}
        documentId={documentId}
        people={people}
        onClose={onClose}
        onSave={() => {
          if (documentId !== null) void registry.workspaceOf(documentId)?.save();
        }}
        onPointerDown={inFloat?.onHeaderPointerDown}
      />
      {confirming && (
        <div
          className={inFloat ? "win__toast" : "tile-pane__toast"}
          role="alert"
          data-win-action="true"
        >
          <span>Close without saving?</span>
          <span className="win__spacer" />
          <button
            type="button"
            className="os-btn os-btn--muted"
            data-win-action="true"
            onClick={() => {
              setConfirming(false);
            }}
          >
            Cancel
          </button>
          <button
            type="button"
            className="os-btn os-bg--red-dark"
            data-win-action="true"
            onClick={closeNow}
          >
            Confirm
          </button>
        </div>
      )}
      <div className="tile-pane__stage">
        <div className={bodyClass(content, inFloat !== null)}>
          <FrameBody content={content} readOnly={readOnly} frame={frame} />
        </div>
        {tool !== null && (
          <ToolDrawer
            tool={tool}
            paneWidth={width ?? inFloat?.rect.w ?? null}
            context={{
              entity: record?.entity ?? null,
              documentId,
              postFetch,
              openRecord: (entity, id) => {
                actions.openBox(entity, id);
              },
              snapshotCtx: frame.snapshotCtx,
              graphList: frame.graphList,
              reminderCtx: frame.reminderCtx,
              flagsCtx: frame.flagsCtx,
              linksCtx: frame.linksCtx,
              files: paneFiles,
              close: () => {
                setTool(null);
              },
            }}
          />
        )}
      </div>
      <ToolFooter
        kind={"report" in content ? "report" : snapshot ? "snapshot" : "record"}
        inactive={frame.save.inactive}
        documentId={documentId}
        lock={lock}
        activeTool={tool}
        canFiles={frame.box.canFiles}
        uploading={uploading}
        temp={frame.save.temp}
        changeable={frame.box.canSave}
        flagged={frame.flagsCtx.document_flagged}
        reminderCtx={frame.reminderCtx}
        onMenuOpen={() => {
          setTool(null);
        }}
        onMenuEntry={onMenuEntry}
        onToggleTool={toggleTool}
        onResizePointerDown={inFloat?.onResizePointerDown ?? null}
      />
      {compaction === "ultra" && (
        <div className="tile-pane__overlay" aria-hidden="true">
          <SwapIcon />
        </div>
      )}
    </div>
  );
}

function ignore() {
  // The request client has shown the failure.
}

function bodyClass(content: FrameContent, inFloat: boolean): string {
  const kind = inFloat ? "win__body" : "tile-dock__body";
  const filled = "placeholder" in content ? "" : " win__body--document";
  return `tile-pane__body ${kind}${inFloat ? filled : ""}`;
}

function FrameBody({
  content,
  readOnly,
  frame,
}: {
  content: FrameContent;
  readOnly: boolean;
  frame: ReturnType<typeof useWindowFrame>;
}): ReactNode {
  if ("entity" in content) {
    return (
      <WindowDocument
        entity={content.entity}
        documentId={content.documentId}
        readOnly={readOnly}
        controller={frame.controller}
      />
    );
  }
  if ("snapshot" in content) return <SnapshotBody win={content.snapshot} />;
  if ("report" in content) return <ReportBody win={content.report} controller={frame.controller} />;
  return content.placeholder;
}

function SwapIcon() {
  return (
    <svg viewBox="0 0 24 24" width="28" height="28" aria-hidden="true">
      <path
        d="M7 7h11l-3-3M17 17H6l3 3"
        fill="none"
        stroke="currentColor"
        strokeWidth="1.8"
        strokeLinecap="round"
        strokeLinejoin="round"
      />
    </svg>
  );
}

/** A docked record's title until its view names it: the one its open workspace holds, or its entity. */
function fallbackTitle(
  registry: WorkspaceRegistry,
  record: { entity: string; documentId: string } | null,
): string | null {
  if (!record) return null;
  return windowTitle(registry.get(record.documentId)?.getData(), record.entity);
}
