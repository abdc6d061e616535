// The drag of a card (a lot, a line, a person) or a file from one open
// document onto another. A plain controller: the page's events, display
// frames and the ghost element reach it through an injected surface, so
// tests drive a whole drag without a page; the `useLotDrag` hook only wires
// the surface to the DOM and reads `isDragging`.
//
// At most one drag runs. Pointer moves are applied once per display frame
// with the latest point: the ghost follows the pointer and the window under
// it that can receive the drag is marked with `data-drop-hover` (never the
// source document's own window). On entering a target, the target window
// switches to the tab of the receiving list as server truth, so hovering
// leaves it without unsaved changes. The release drops: a card is prepended
// to the target's list as a local, unsaved edit; a file is moved with
// `api/fileMove`. Escape, a lost focus and a hidden page end the drag
// without dropping.

import type { PostFetch } from "../../client/request/request.ts";
import {
  dropRow,
  dropTabPatch,
  type DropRule,
  type DropRuleBook,
  type WorkspaceHandle,
} from "../../records/index.ts";
import { DROP_HOVER, type DropTargetElement, type DropTargetRegistry } from "./dropTargets.ts";

export type DragType = "lot" | "file";

/** What `startDrag` takes. */
export interface LotDragStart {
  lotRow: Record<string, unknown>;
  /** The document the row belongs to. */
  originDoc: Record<string, unknown> | null;
  sourceEntity: string;
  /** The list field of the source document that holds the row. */
  sourceField: string;
  sourceDocumentId: string | number | null;
  ghostLine1?: string | undefined;
  ghostLine2?: string | undefined;
  /** `lot` by default. */
  dragType?: DragType | undefined;
}

/** The two text lines of the drag ghost. */
export interface GhostLines {
  line1: string;
  line2: string;
}

/** The page events a drag listens to while it runs. */
export interface DragEventHandlers {
  move: (x: number, y: number) => void;
  up: (x: number, y: number) => void;
  keyDown: (key: string) => void;
  /** The window lost focus. */
  blur: () => void;
  visibilityChange: (hidden: boolean) => void;
}

/**
 * The page as a drag sees it. The DOM version builds the ghost
 * (`lot-drag-ghost`, transparent until it is first moved), sets the
 * `grabbing` cursor and the body's `is-dragging`, and listens on the window.
 */
export interface DragSurface {
  showGhost: (lines: GhostLines) => void;
  /** Moves the ghost to the point and makes it visible. */
  moveGhost: (x: number, y: number) => void;
  removeGhost: () => void;
  /** The `grabbing` cursor and `is-dragging` on (true) or off. */
  setDragging: (dragging: boolean) => void;
  /** Starts listening; returns the function that stops. */
  listen: (handlers: DragEventHandlers) => () => void;
  /** Runs the callback before the next display frame; returns its cancellation. */
  nextFrame: (callback: () => void) => () => void;
}

export interface LotDragDeps {
  targets: Pick<DropTargetRegistry, "hitTest">;
  /** The compiled drop rules of the session, read at each lookup. */
  dropRules: () => DropRuleBook;
  /** The open workspace of a record, by id. */
  workspaceOf: (documentId: string) => WorkspaceHandle | undefined;
  postFetch: PostFetch;
  surface: DragSurface;
  /** The temporary id of a dropped row; random by default. */
  newTempId?: () => string;
}

export interface LotDragController {
  /** Starts a drag; ignored while one runs. */
  startDrag: (start: LotDragStart) => void;
  isDragging: () => boolean;
  /** Called whenever `isDragging` changes. */
  subscribe: (listener: () => void) => () => void;
  /** Ends a running drag without dropping (the provider goes). */
  cancel: () => void;
}

interface DropTarget {
  element: DropTargetElement;
  documentId: string;
  entity: string;
  /** Null for a file drag. */
  rule: DropRule | null;
  workspace: WorkspaceHandle | null;
}

interface Drag {
  start: LotDragStart;
  stopListening: () => void;
  hover: DropTarget | null;
  latest: { x: number; y: number } | null;
  cancelFrame: (() => void) | null;
  /** Set on release: a file move may still be on its way. */
  released: boolean;
}

/** A text that is not empty, else undefined. */
function given(value: unknown): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined;
}

/**
 * The ghost's lines: the given first line, else the row's item's memo, else
 * its entity in capitals, else "ITEM"; the given second line, else
 * "available: " and the row's available units (or "—").
 */
export function ghostLines(
  start: Pick<LotDragStart, "lotRow" | "ghostLine1" | "ghostLine2">,
): GhostLines {
  const item = start.lotRow.lot_item;
  const itemField = (name: string): unknown =>
    typeof item === "object" && item !== null ? (item as Record<string, unknown>)[name] : undefined;
  const units = start.lotRow.lot_available_units;
  return {
    line1:
      given(start.ghostLine1) ??
      given(itemField("item_memo")) ??
      given(itemField("entity"))?.toUpperCase() ??
      "ITEM",
    line2:
      given(start.ghostLine2) ??
      `available: ${typeof units === "number" || given(units) !== undefined ? String(units) : "—"}`,
  };
}

export function createLotDrag(deps: LotDragDeps): LotDragController {
  const { targets, surface, postFetch } = deps;
  let drag: Drag | null = null;
  const listeners = new Set<() => void>();

  const notify = () => {
    for (const listener of [...listeners]) listener();
  };

  function findTarget(start: LotDragStart, x: number, y: number): DropTarget | null {
    const hit = targets.hitTest(x, y);
    if (hit === null || hit.documentId === null || hit.entity === null) return null;
    if (start.sourceDocumentId !== null && hit.documentId === String(start.sourceDocumentId)) {
      return null;
    }
    const base = { element: hit.element, documentId: hit.documentId, entity: hit.entity };
    if (start.dragType === "file") return { ...base, rule: null, workspace: null };
    const rule = deps.dropRules()(start.sourceEntity, start.sourceField, hit.entity);
    if (rule === null) return null;
    const workspace = deps.workspaceOf(hit.documentId);
    if (workspace === undefined) return null;
    return { ...base, rule, workspace };
  }

  function hoverOver(current: Drag, target: DropTarget | null) {
    if (target?.documentId === current.hover?.documentId) return;
    current.hover?.element.removeAttribute(DROP_HOVER);
    current.hover = target;
    if (target === null) return;
    target.element.setAttribute(DROP_HOVER, "true");
    if (target.rule !== null && target.workspace !== null) {
      const patch = dropTabPatch(target.workspace.getBoxConfig(), target.rule.listKey);
      if (patch !== null) target.workspace.updateData(patch);
    }
  }

  function applyLatest(current: Drag) {
    current.cancelFrame = null;
    const point = current.latest;
    if (point === null || current !== drag || current.released) return;
    surface.moveGhost(point.x, point.y);
    hoverOver(current, findTarget(current.start, point.x, point.y));
  }

  function end(current: Drag) {
    if (current !== drag) return;
    drag = null;
    current.stopListening();
    current.cancelFrame?.();
    current.cancelFrame = null;
    surface.removeGhost();
    current.hover?.element.removeAttribute(DROP_HOVER);
    current.hover = null;
    surface.setDragging(false);
    notify();
  }

  async function release(current: Drag, x: number, y: number) {
    if (current !== drag || current.released) return;
    current.released = true;
    current.cancelFrame?.();
    current.cancelFrame = null;
    const { start } = current;
    const target = findTarget(start, x, y);
    try {
      if (target === null) return;
      if (start.dragType === "file") {
        await postFetch("api/fileMove", {
          file_id: start.lotRow._id,
          target_document_id: target.documentId,
          target_entity: target.entity,
        });
      } else if (target.rule !== null && target.workspace !== null) {
        const scope = {
          self: start.lotRow,
          source: start.originDoc,
          target: target.workspace.getData(),
        };
        const drop = dropRow(target.rule, scope, deps.newTempId?.());
        target.workspace.prependData(drop.listKey, drop.row);
      }
    } catch {
      // The request client has shown the failure; the drag ends as usual.
    } finally {
      end(current);
    }
  }

  return {
    startDrag(start) {
      if (drag !== null) return;
      const current: Drag = {
        start,
        stopListening: () => undefined,
        hover: null,
        latest: null,
        cancelFrame: null,
        released: false,
      };
      drag = current;
      surface.showGhost(ghostLines(start));
      surface.setDragging(true);
      current.stopListening = surface.listen({
        move(x, y) {
          if (current !== drag || current.released) return;
          current.latest = { x, y };
          current.cancelFrame ??= surface.nextFrame(() => {
            applyLatest(current);
          });
        },
        up(x, y) {
          void release(current, x, y);
        },
        keyDown(key) {
          if (key === "Escape") end(current);
        },
        blur() {
          end(current);
        },
        visibilityChange(hidden) {
          if (hidden) end(current);
        },
      });
      notify();
    },
    isDragging: () => drag !== null,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    cancel() {
      if (drag !== null) end(drag);
    },
  };
}
