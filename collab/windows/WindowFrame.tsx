// The frame of a document window, docked or floating: a header with the
// title, the save button and the buttons of where the window sits, the body
// (the record's document view, or a placeholder for windows without one) and
// a footer slot. A docked pane unclips and closes; a floating window
// minimises by its title, clips into the docks there is room for, closes,
// and passes its record's title on to window placement. The save button
// saves the record's workspace; the body tells the header what to show
// through the window controller.

import {
  useCallback,
  useEffect,
  useMemo,
  useState,
  type HTMLAttributes,
  type PointerEvent as ReactPointerEvent,
  type ReactNode,
  type Ref,
} from "react";
import {
  useWorkSpaceActions,
  useWorkSpaceState,
  useWorkspaceRegistry,
  WindowDocument,
  type DockCapacity,
  type DockSide,
  type FloatWindow,
  type WorkspaceRegistry,
  windowTitle,
  type ActionHandler,
  type WindowController,
} from "../../records/index.ts";
import { useDropTargets } from "../drag/DragContext.tsx";
import { HeaderMenu } from "./HeaderMenu.tsx";
import { clipButtons, type Rect } from "./geometry.ts";
import { SaveButton } from "./SaveButton.tsx";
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
  element: Ref<HTMLDivElement>;
  /** Presses on the header (a floating window drags by it). */
  onHeaderPointerDown: (event: ReactPointerEvent<HTMLDivElement>) => void;
  footer: ReactNode;
}

/** The record a window shows, or the text of a window that shows none. */
export type FrameContent = { entity: string; documentId: string } | { placeholder: string };

type DataAttributes = Record<`data-${string}`, string | undefined>;

/** What differs between the placements: the parts' classes and attributes, the title and the buttons. */
interface Shape {
  root: HTMLAttributes<HTMLDivElement> & DataAttributes & { ref?: Ref<HTMLDivElement> };
  header: HTMLAttributes<HTMLDivElement>;
  title: ReactNode;
  buttons: ReactNode;
  body: string;
  footer: ReactNode;
}

type Actions = ReturnType<typeof useWorkSpaceActions>;

export function WindowFrame({
  placement,
  content,
  readOnly,
}: {
  placement: DockPlacement | FloatPlacement;
  content: FrameContent;
  readOnly: boolean;
}) {
  const frame = useWindowFrame();
  const registry = useWorkspaceRegistry();
  const actions = useWorkSpaceActions();
  const capacity = useWorkSpaceState((state) => state.dockCapacity);
  const record = "entity" in content ? content : null;

  // The header menu's actions and the window's entry among the drop targets.
  const [onAction, setOnAction] = useState<ActionHandler | null>(null);
  const targets = useDropTargets();
  const windowId = placement.at === "dock" ? `dock-${placement.side}` : placement.win.id;
  const controller = useMemo<WindowController>(
    () => ({
      ...frame.controller,
      setActionHandler: (handler) => {
        setOnAction(() => handler);
      },
      setWinMeta: (documentId, entity) => targets?.setWinMeta(windowId, documentId, entity),
      clearWinMeta: () => targets?.clearWinMeta(windowId),
    }),
    [frame.controller, targets, windowId],
  );
  const paneOfBody = useCallback(
    (body: HTMLDivElement | null) => {
      const pane = body?.parentElement;
      if (pane) targets?.register(windowId, pane);
      else targets?.unregister(windowId);
    },
    [targets, windowId],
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

  const shape =
    placement.at === "dock"
      ? dockShape(placement, actions, record, frame.title ?? fallbackTitle(registry, record))
      : floatShape(placement, actions, capacity, readOnly, frame.title, record !== null);
  return (
    <div {...shape.root}>
      <div {...shape.header}>
        {shape.title}
        <HeaderMenu
          entries={frame.box.headerMenu}
          inactive={frame.save.inactive}
          documentId={frame.box.documentId}
          onAction={(action) => onAction?.(action)}
          openReport={actions.openReport}
        />
        <SaveButton
          save={frame.save}
          box={frame.box}
          readOnly={readOnly}
          onSave={() => {
            if (record) void registry.workspaceOf(record.documentId)?.save();
          }}
        />
        {shape.buttons}
      </div>
      <div className={shape.body} ref={paneOfBody}>
        {record ? (
          <WindowDocument
            entity={record.entity}
            documentId={record.documentId}
            readOnly={readOnly}
            controller={controller}
          />
        ) : (
          "placeholder" in content && content.placeholder
        )}
      </div>
      {shape.footer}
    </div>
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

function closeButton(onClose: () => void, inFloat: boolean) {
  return (
    <button
      type="button"
      className="os-btn os-btn--muted"
      aria-label="Close"
      data-win-action={inFloat ? "true" : undefined}
      onClick={onClose}
    >
      ×
    </button>
  );
}

function dockShape(
  { side }: DockPlacement,
  actions: Actions,
  record: { documentId: string } | null,
  title: string | null,
): Shape {
  return {
    root: { className: "tile-dock", "data-side": side, "data-document-id": record?.documentId },
    header: { className: "tile-dock__bar" },
    title: <span className="tile-dock__title">{title}</span>,
    buttons: (
      <>
        <button
          type="button"
          className="os-btn os-btn--muted"
          onClick={() => {
            actions.dockToFloat(side);
          }}
        >
          unclip
        </button>
        {closeButton(() => {
          actions.closeDock(side);
        }, false)}
      </>
    ),
    body: "tile-dock__body",
    footer: null,
  };
}

function floatShape(
  { win, rect, element, onHeaderPointerDown, footer }: FloatPlacement,
  actions: Actions,
  capacity: DockCapacity,
  readOnly: boolean,
  named: string | null,
  document: boolean,
): Shape {
  return {
    root: {
      ref: element,
      className: "win",
      "data-testid": "floating-window",
      "data-window-id": win.id,
      "data-kind": win.kind,
      style: { left: rect.x, top: rect.y, width: rect.w, height: rect.h, zIndex: win.zIndex },
      onPointerDown: () => {
        actions.focusFloat(win.id);
      },
    },
    header: { className: "win__header", onPointerDown: onHeaderPointerDown },
    title: (
      <>
        <button
          type="button"
          className={["os-btn", "win__title", win.titleClass ?? "os-btn-border--light"].join(" ")}
          title="minimize"
          data-win-action="true"
          onClick={() => {
            actions.minimizeFloat(win.id, win.titleClass);
          }}
        >
          {named ?? (win.title || win.kind)}
        </button>
        <span className="win__spacer" />
      </>
    ),
    buttons: (
      <>
        {clipButtons(capacity, readOnly).map((clip) => (
          <button
            key={clip.side}
            data-clip={clip.side}
            type="button"
            className="os-btn os-btn--muted"
            data-win-action="true"
            onClick={() => {
              actions.clipToDock(win.id, clip.side, rect);
            }}
          >
            {clip.label}
          </button>
        ))}
        {closeButton(() => {
          actions.closeFloat(win.id);
        }, true)}
      </>
    ),
    body: document ? "win__body win__body--document" : "win__body",
    footer: <div className="win__footer">{footer}</div>,
  };
}
