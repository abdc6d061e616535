// The drop-target registry: every open document window by window id, with
// the element the frame draws, the record it shows and the handler that takes
// files dropped on it. The frame registers its element when it is shown and
// unregisters it when it goes; the document view binds the record through
// `setWinMeta` and clears it through `clearWinMeta`; the frame sets the
// file-drop handler. Drags find their target with the hit test.
//
// No DOM here beyond the few element methods named below; where the computed
// z-index comes from is injected, so tests need no page.

/** What the registry needs of a window's element. */
export interface DropTargetElement {
  getBoundingClientRect: () => { left: number; top: number; right: number; bottom: number };
  setAttribute: (name: string, value: string) => void;
  removeAttribute: (name: string) => void;
}

/** A file dropped from the desktop, read later from its path. */
export interface DesktopFile {
  path: string;
  name: string;
  type: string;
  /** Its byte size when the host measured it at the drop (a regular file). */
  size?: number;
}

/** Takes the files dropped on a window: desktop files by path, or `File` objects a page handed over. */
export type FileDropHandler = (files: readonly (DesktopFile | File)[]) => void;

/** The topmost window under a point. */
export interface DropTargetHit {
  windowId: string;
  element: DropTargetElement;
  documentId: string | null;
  entity: string | null;
  onFileDrop: FileDropHandler | null;
}

export interface DropTargetRegistry {
  register: (windowId: string, element: DropTargetElement) => void;
  unregister: (windowId: string) => void;
  /** Binds the record a window shows. */
  setWinMeta: (windowId: string, documentId: string, entity: string) => void;
  clearWinMeta: (windowId: string) => void;
  setFileDropHandler: (windowId: string, handler: FileDropHandler | null) => void;
  /** The topmost registered window whose box holds the point (edges included), or null. */
  hitTest: (x: unknown, y: unknown) => DropTargetHit | null;
}

/** The attribute that marks the window under a drag. */
export const DROP_HOVER = "data-drop-hover";

/** The computed z-index of an element: a number, or anything else for none. */
export type ZIndexReader = (element: DropTargetElement) => unknown;

const computedZIndex: ZIndexReader = (element) =>
  getComputedStyle(element as unknown as Element).zIndex;

interface Entry {
  element: DropTargetElement | null;
  /** When the element was registered: the earlier wins among equal z-indices. */
  order: number;
  documentId: string | null;
  entity: string | null;
  onFileDrop: FileDropHandler | null;
}

export function createDropTargetRegistry(
  readZIndex: ZIndexReader = computedZIndex,
): DropTargetRegistry {
  const entries = new Map<string, Entry>();
  let registered = 0;

  // The document view binds its record from its own effect, which may run
  // before the frame registers its element: an entry holds either part alone.
  function entryOf(windowId: string): Entry {
    let entry = entries.get(windowId);
    if (entry === undefined) {
      entry = { element: null, order: 0, documentId: null, entity: null, onFileDrop: null };
      entries.set(windowId, entry);
    }
    return entry;
  }

  return {
    register(windowId, element) {
      const entry = entryOf(windowId);
      if (entry.element !== element) entry.order = ++registered;
      entry.element = element;
    },
    unregister(windowId) {
      entries.delete(windowId);
    },
    setWinMeta(windowId, documentId, entity) {
      const entry = entryOf(windowId);
      entry.documentId = documentId;
      entry.entity = entity;
    },
    clearWinMeta(windowId) {
      const entry = entries.get(windowId);
      if (entry === undefined) return;
      entry.documentId = null;
      entry.entity = null;
    },
    setFileDropHandler(windowId, handler) {
      if (handler === null && !entries.has(windowId)) return;
      entryOf(windowId).onFileDrop = handler;
    },
    hitTest(x, y) {
      if (typeof x !== "number" || typeof y !== "number" || Number.isNaN(x) || Number.isNaN(y)) {
        return null;
      }
      let best: { windowId: string; entry: Entry; element: DropTargetElement; z: number } | null =
        null;
      for (const [windowId, entry] of entries) {
        const element = entry.element;
        if (element === null) continue;
        const box = element.getBoundingClientRect();
        if (x < box.left || x > box.right || y < box.top || y > box.bottom) continue;
        const raw = readZIndex(element);
        const parsed = typeof raw === "number" ? raw : Number.parseInt(String(raw), 10);
        const z = Number.isFinite(parsed) ? parsed : 0;
        if (best === null || z > best.z || (z === best.z && entry.order < best.entry.order)) {
          best = { windowId, entry, element, z };
        }
      }
      if (best === null) return null;
      const { windowId, entry, element } = best;
      return {
        windowId,
        element,
        documentId: entry.documentId,
        entity: entry.entity,
        onFileDrop: entry.onFileDrop,
      };
    },
  };
}
