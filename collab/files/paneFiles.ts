// A pane's files: the list the server last pushed for its record and the
// number of its uploads whose request has not ended. The pane makes one for
// its life; it goes with the pane.

import type { FileDoc } from "./fileDocs.ts";
import type { UploadItem } from "./upload.ts";

export interface PaneFilesState {
  list: readonly FileDoc[];
  uploading: number;
}

export interface PaneFiles {
  getState: () => PaneFilesState;
  subscribe: (listener: () => void) => () => void;
  /** Replaces the list (a pushed `file_docs`). */
  setList: (list: readonly FileDoc[]) => void;
  /** A batch of `count` uploads starts. */
  startUploads: (count: number) => void;
  /** One upload ended, whether it succeeded or not. */
  endUpload: () => void;
}

/** What the files tool gets of its pane. */
export interface PaneFilesHandle {
  files: PaneFiles;
  /** Uploads to the pane's record; nothing for a pane without one. */
  upload: (items: readonly UploadItem[]) => void;
  /** Asks the host's file dialog for files and uploads those chosen; a cancelled dialog does nothing. */
  pickAndUpload: () => Promise<void>;
}

export function createPaneFiles(): PaneFiles {
  let state: PaneFilesState = { list: [], uploading: 0 };
  const listeners = new Set<() => void>();

  function set(next: PaneFilesState) {
    state = next;
    for (const listener of [...listeners]) listener();
  }

  return {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    setList(list) {
      set({ ...state, list });
    },
    startUploads(count) {
      if (count > 0) set({ ...state, uploading: state.uploading + count });
    },
    endUpload() {
      set({ ...state, uploading: Math.max(0, state.uploading - 1) });
    },
  };
}
