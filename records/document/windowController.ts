// What a document window's frame hands to its body: the operations through
// which the document view tells the frame what to draw in its header. The
// frame (collab/windows) implements them; the view fills them.

import type { WorkspaceSchema } from "../decode/schema.ts";

export interface SaveCtx {
  hasUnsavedChanges: boolean;
  saving: boolean;
  inactive: boolean;
  temp: boolean;
}

export interface BoxConfigCtx {
  headerTitleClass: string | null;
  canSave: boolean;
  canFiles: boolean;
  headerMenu: unknown[];
  documentId: string | null;
  entity: string | null;
}

export interface WindowController {
  setTitle: (title: string) => void;
  setSaveCtx: (ctx: SaveCtx) => void;
  setBoxConfigCtx: (ctx: BoxConfigCtx) => void;
}

/** The box configuration state the frame gets; a read-only window offers no save, files or menu. */
export function boxConfigCtx(
  schema: WorkspaceSchema | null,
  documentId: string | null,
  entity: string | null,
  readOnly: boolean,
): BoxConfigCtx {
  return {
    headerTitleClass: schema?.header_title_class ?? null,
    canSave: !readOnly && schema?.can_save === true,
    canFiles: !readOnly && schema?.can_files === true,
    headerMenu: readOnly ? [] : (schema?.header_menu ?? []),
    documentId,
    entity,
  };
}
