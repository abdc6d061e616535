// Window placement: which documents sit in the left and right dock, which
// floating windows exist in which stacking order, and every operation that
// opens, moves, raises, minimizes and closes them. A plain store (a snapshot
// and listeners); the provider only injects it into the view tree. Reads in
// the operations always see the latest state, also between screen updates.

import { asRecord, firstText } from "../../client/decode/json.ts";
import type { OpenBoxOptions } from "../../client/shell-bridge/index.ts";
import { clientStorage, KEYS, type ClientStorage } from "../../client/storage/index.ts";
import {
  BASE_Z_INDEX,
  dockStateText,
  floatStateText,
  readDockState,
  readFloatState,
} from "./persistence.ts";
import {
  LIVE_SNAPSHOT_ERROR,
  liveSnapshotWindow,
  STORED_SNAPSHOT_ERROR,
  storedSnapshotWindow,
} from "./snapshots.ts";
import type {
  DockCapacity,
  DockEntry,
  DockSide,
  FloatWindow,
  OpenWindowOptions,
  PlacementState,
  WindowPosition,
} from "./types.ts";

/** How long an opened document id blocks another openBox of the same id. */
export const RECENTLY_OPENED_MS = 500;

export const DEFAULT_SPAWN_POINT = { x: 80, y: 120 } as const;

export interface PlacementTimers {
  setTimeout: (callback: () => void, ms: number) => unknown;
  clearTimeout: (handle: unknown) => void;
}

export interface PlacementDeps {
  storage?: ClientStorage | undefined;
  /** The session's request function, for snapshots. */
  postFetch?: ((path: string, body?: unknown) => Promise<unknown>) | undefined;
  timers?: PlacementTimers | undefined;
  now?: (() => number) | undefined;
  log?: ((prefix: string, error: unknown) => void) | undefined;
}

export interface PlacementActions {
  openBox: (entity: string, documentId: string | number, options?: OpenBoxOptions) => void;
  cascadeOpen: (entity: string, documentId: string | number) => void;
  openFromLeft: (entity: string, documentId: string | number) => void;
  openWindow: (payload: Record<string, unknown>, options?: OpenWindowOptions) => void;
  openReport: (reportName: string, documentId?: string | number | null, title?: string) => void;
  openSnapshotWindow: (snapshotId: string | number, snapshotDate?: unknown) => Promise<void>;
  openLiveSnapshotWindow: (documentId: string | number, entity: string) => Promise<void>;
  closeDock: (side: DockSide) => void;
  swapDocks: () => void;
  dockToFloat: (side: DockSide, startMinimized?: boolean, titleClass?: string | null) => void;
  clipToDock: (id: string, side: DockSide, initialPos?: WindowPosition | null) => void;
  setDockCapacity: (capacity: number) => void;
  preEvictForCapacity: (capacity: number) => void;
  focusFloat: (id: string) => void;
  closeFloat: (id: string) => void;
  minimizeFloat: (id: string, titleClass?: string | null) => void;
  restoreFloat: (id: string) => void;
  updateFloatTitle: (id: string, title: string) => void;
  updateFloat: (id: string, fields: Partial<FloatWindow>) => void;
  getSpawnPoint: () => { x: number; y: number };
  /** The floating windows now, read at the moment of the call (a new window's free spot). */
  getFloats: () => readonly FloatWindow[];
  /** The whole placement now, read at the moment of the call (a closing pane's last-pane check). */
  getPlacement: () => PlacementState;
  /** Whether the document is docked or in a floating window that is not minimized. */
  isOpen: (documentId: string | number) => boolean;
  /** Records a pointer press anywhere; new floating windows appear near it. */
  notePointer: (x: number, y: number) => void;
}

export interface PlacementStore {
  getSnapshot: () => PlacementState;
  subscribe: (listener: () => void) => () => void;
  actions: PlacementActions;
  /** Cancels pending timers (when the signed-in tree goes away). */
  dispose: () => void;
}

const browserTimers: PlacementTimers = {
  setTimeout: (callback, ms) => globalThis.setTimeout(callback, ms),
  clearTimeout: (handle) => {
    globalThis.clearTimeout(handle as ReturnType<typeof globalThis.setTimeout>);
  },
};

function defaultLog(prefix: string, error: unknown) {
  console.error(prefix, error);
}

/** A capacity held to 0..2; anything that is not a number gives 0. */
export function holdCapacity(capacity: unknown): DockCapacity {
  if (typeof capacity !== "number" || Number.isNaN(capacity)) return 0;
  return Math.min(2, Math.max(0, Math.trunc(capacity))) as DockCapacity;
}

export function createPlacementStore(deps: PlacementDeps = {}): PlacementStore {
  const storage = deps.storage ?? clientStorage;
  const timers = deps.timers ?? browserTimers;
  const now = deps.now ?? (() => Date.now());
  const log = deps.log ?? defaultLog;

  // Restore the placement of the last run once, at creation.
  const docks = readDockState(storage.read(KEYS.dockState));
  const restoredFloats = readFloatState(storage.read(KEYS.floatState));
  let state: PlacementState = {
    dockLeft: docks.left,
    dockRight: docks.right,
    floats: restoredFloats,
    dockCapacity: storage.dockCapacity(),
  };
  let zCounter = BASE_Z_INDEX + Math.max(0, restoredFloats.length - 1);
  let spawnPoint: { x: number; y: number } = { ...DEFAULT_SPAWN_POINT };
  let writtenDocks = dockStateText(state.dockLeft, state.dockRight);
  let writtenFloats = floatStateText(state.floats);
  const recentlyOpened = new Set<string>();
  const pending = new Set<unknown>();
  const listeners = new Set<() => void>();

  function later(callback: () => void, ms: number) {
    const handle = timers.setTimeout(() => {
      pending.delete(handle);
      callback();
    }, ms);
    pending.add(handle);
  }

  function set(next: Partial<PlacementState>) {
    state = { ...state, ...next };
    const docksText = dockStateText(state.dockLeft, state.dockRight);
    if (docksText !== writtenDocks) {
      writtenDocks = docksText;
      storage.write(KEYS.dockState, docksText);
    }
    const floatsText = floatStateText(state.floats);
    if (floatsText !== writtenFloats) {
      writtenFloats = floatsText;
      storage.write(KEYS.floatState, floatsText);
    }
    for (const listener of [...listeners]) listener();
  }

  const nextZ = () => ++zCounter;
  const findFloat = (id: string) => state.floats.find((win) => win.id === id);
  const dockOf = (side: DockSide) => (side === "left" ? state.dockLeft : state.dockRight);
  const dockKey = (side: DockSide) => (side === "left" ? "dockLeft" : "dockRight");
  const isDocked = (id: string) =>
    state.dockLeft?.documentId === id || state.dockRight?.documentId === id;

  function changeFloat(id: string, change: (win: FloatWindow) => FloatWindow) {
    const win = findFloat(id);
    if (!win) return;
    const changed = change(win);
    if (changed === win) return;
    set({ floats: state.floats.map((each) => (each.id === id ? changed : each)) });
  }
  function raise(id: string) {
    changeFloat(id, (win) => ({ ...win, zIndex: nextZ() }));
  }

  /**
   * A docked document as a floating window. Its workspace stays in the
   * workspace registry while the window moves, and its view names the window.
   */
  function floatFromDock(
    entry: DockEntry,
    minimized: boolean,
    titleClass: string | null,
    initialPos: WindowPosition | null,
  ): FloatWindow {
    return {
      id: entry.documentId,
      title: entry.entity,
      kind: entry.entity,
      payload: { _id: entry.documentId },
      minimized,
      zIndex: nextZ(),
      titleClass,
      readonly: false,
      initialPos,
    };
  }

  const actions: PlacementActions = {
    openWindow(payload, options = {}) {
      const id = firstText(options.id, payload.id) ?? `float-${now()}`;
      const startMinimized = options.startMinimized ?? false;
      const existing = findFloat(id);
      if (existing) {
        if (existing.minimized) {
          changeFloat(id, (win) => ({ ...win, minimized: false, zIndex: nextZ() }));
        }
      } else {
        const win: FloatWindow = {
          id,
          title: firstText(options.title, payload.document_title, payload.name) ?? "Untitled",
          kind: firstText(options.kind, payload.kind) ?? "generic",
          payload,
          minimized: startMinimized,
          zIndex: nextZ(),
          titleClass: options.titleClass ?? null,
          readonly: options.readonly ?? false,
          initialPos: null,
        };
        set({ floats: [...state.floats, win] });
      }
      // Raised once the new state is in place, like a click on the window.
      if (!startMinimized) {
        later(() => {
          raise(id);
        }, 0);
      }
    },

    openBox(entity, documentId, options = {}) {
      const id = String(documentId);
      if (!options.force && isDocked(id)) return;
      if (recentlyOpened.has(id)) return;
      recentlyOpened.add(id);
      later(() => {
        recentlyOpened.delete(id);
      }, RECENTLY_OPENED_MS);

      const extra = options.extra ?? {};
      actions.openWindow(
        { ...extra, _id: documentId },
        {
          id,
          kind: entity,
          startMinimized: options.startMinimized ?? false,
          readonly: false,
          titleClass: null,
          title:
            firstText(
              extra.document_title,
              extra.company_name,
              extra.user_full_name,
              extra.document_number,
            ) ?? entity,
        },
      );
    },

    cascadeOpen(entity, documentId) {
      const id = String(documentId);
      if (isDocked(id)) return;
      if (findFloat(id)) {
        actions.openBox(entity, id);
      } else if (state.dockCapacity >= 1 && state.dockLeft === null) {
        set({ dockLeft: { entity, documentId: id } });
      } else if (state.dockCapacity === 2 && state.dockRight === null) {
        set({ dockRight: { entity, documentId: id } });
      } else {
        actions.openBox(entity, id);
      }
    },

    openFromLeft(entity, documentId) {
      const id = String(documentId);
      if (isDocked(id)) return;
      if (findFloat(id)) {
        actions.openBox(entity, id);
      } else if (state.dockCapacity === 2 && state.dockRight === null) {
        set({ dockRight: { entity, documentId: id } });
      } else {
        actions.openBox(entity, id);
      }
    },

    openReport(reportName, documentId, title) {
      const id = documentId === null || documentId === undefined ? "" : String(documentId);
      actions.openWindow(
        { reportName, documentId: documentId ?? null },
        {
          id: `report-${reportName}-${id}`,
          kind: "report",
          title: firstText(title, reportName) ?? "Untitled",
          readonly: true,
        },
      );
    },

    async openLiveSnapshotWindow(documentId, entity) {
      try {
        const answer = await requestSnapshot({ document_id: documentId, entity });
        const { payload, options } = liveSnapshotWindow(answer, documentId, entity);
        actions.openWindow(payload, options);
      } catch (error) {
        log(LIVE_SNAPSHOT_ERROR, error);
      }
    },

    async openSnapshotWindow(snapshotId) {
      try {
        const answer = await requestSnapshot({ snapshot_id: snapshotId });
        const { payload, options } = storedSnapshotWindow(answer, snapshotId);
        actions.openWindow(payload, options);
      } catch (error) {
        log(STORED_SNAPSHOT_ERROR, error);
      }
    },

    closeDock(side) {
      if (dockOf(side) === null) return;
      set({ [dockKey(side)]: null });
    },

    swapDocks() {
      const { dockLeft, dockRight } = state;
      set({ dockLeft: dockRight, dockRight: dockLeft });
    },

    dockToFloat(side, startMinimized = false, titleClass = null) {
      const entry = dockOf(side);
      if (entry === null) return;
      const floats = findFloat(entry.documentId)
        ? state.floats
        : [...state.floats, floatFromDock(entry, startMinimized, titleClass, null)];
      set({ floats, [dockKey(side)]: null });
    },

    clipToDock(id, side, initialPos = null) {
      const win = findFloat(id);
      if (!win) return;
      const isSnapshot = win.kind === "snapshot";
      const entity = isSnapshot ? (firstText(win.payload.entity) ?? "") : win.kind;
      // A snapshot window's document is the one its data shows.
      const snapshotDocId = isSnapshot ? asRecord(win.payload.data)?._id : undefined;
      const documentId = firstText(win.payload._id, snapshotDocId) ?? win.id;

      const displaced = dockOf(side);
      let floats = state.floats.filter((each) => each.id !== id);
      if (displaced !== null && !floats.some((each) => each.id === displaced.documentId)) {
        floats = [...floats, floatFromDock(displaced, false, null, initialPos)];
      }
      set({ floats, [dockKey(side)]: { entity, documentId } });
    },

    setDockCapacity(capacity) {
      const held = holdCapacity(capacity);
      actions.preEvictForCapacity(held);
      set({ dockCapacity: held });
      storage.setDockCapacity(held);
    },

    preEvictForCapacity(capacity) {
      if (capacity < 2 && state.dockRight !== null) actions.dockToFloat("right");
      if (capacity < 1 && state.dockLeft !== null) actions.dockToFloat("left");
    },

    focusFloat: raise,
    closeFloat,
    minimizeFloat: minimize,
    restoreFloat: restore,

    updateFloatTitle(id, title) {
      changeFloat(id, (win) => (win.title === title ? win : { ...win, title }));
    },
    updateFloat(id, fields) {
      changeFloat(id, (win) => ({ ...win, ...fields, id: win.id }));
    },

    getSpawnPoint: () => ({ ...spawnPoint }),
    getFloats: () => state.floats,
    getPlacement: () => state,
    isOpen(documentId) {
      const id = String(documentId);
      return isDocked(id) || state.floats.some((win) => win.id === id && !win.minimized);
    },
    notePointer(x, y) {
      spawnPoint = { x, y };
    },
  };

  function closeFloat(id: string) {
    if (!findFloat(id)) return;
    set({ floats: state.floats.filter((win) => win.id !== id) });
  }
  function minimize(id: string, titleClass?: string | null) {
    changeFloat(id, (win) => ({
      ...win,
      minimized: true,
      titleClass: titleClass === undefined ? win.titleClass : titleClass,
    }));
  }
  function restore(id: string) {
    changeFloat(id, (win) => ({ ...win, minimized: false, zIndex: nextZ() }));
  }

  async function requestSnapshot(body: Record<string, unknown>): Promise<unknown> {
    const { postFetch } = deps;
    if (!postFetch) throw new Error("window placement was given no request function");
    return postFetch("api/snapshotFetch", body);
  }

  return {
    getSnapshot: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    actions,
    dispose() {
      for (const handle of pending) timers.clearTimeout(handle);
      pending.clear();
      recentlyOpened.clear();
    },
  };
}
