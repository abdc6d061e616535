// The frame side of a document window: the state its header draws (title,
// save state, box configuration) and the window controller through which the
// body fills it. The controller is stable for the window's life.

import { useMemo, useState } from "react";
import type { BoxConfigCtx, SaveCtx, WindowController } from "../../records/index.ts";

export interface WindowFrameState {
  controller: WindowController;
  /** Null until the body names the window. */
  title: string | null;
  save: SaveCtx;
  box: BoxConfigCtx;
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

export function useWindowFrame(): WindowFrameState {
  const [title, setTitle] = useState<string | null>(null);
  const [save, setSave] = useState<SaveCtx>(INITIAL_SAVE_CTX);
  const [box, setBox] = useState<BoxConfigCtx>(INITIAL_BOX_CONFIG_CTX);
  const controller = useMemo<WindowController>(
    () => ({
      setTitle,
      setSaveCtx: setSave,
      setBoxConfigCtx: setBox,
    }),
    [],
  );
  return { controller, title, save, box };
}
