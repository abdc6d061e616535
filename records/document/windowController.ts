// What a document window's frame hands to its body: the operations through
// which the document view tells the frame what to draw in its header. The
// frame (collab/windows) implements them; the view fills them.

import type { ReactNode } from "react";
import { idText, listOf, nonEmptyString, recordsOf } from "../../client/decode/json.ts";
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

/** What the header menu asks of the record's workspace. */
export type DocumentAction =
  | { type: "fetch_id"; entity: string; defaults: Record<string, unknown> }
  | { type: "toggle_inactive" };

export type ActionHandler = (action: DocumentAction) => void;

/** The record the notes and snapshots tools read. */
export interface SnapshotCtx {
  documentId: string | null;
  entity: string | null;
}

/** The summary of a record's next task that the footer's tasks button shows; null fields when absent. */
export interface ReminderCtx {
  /** `document_next_reminder_date` (an ISO date-time). */
  date: string | null;
  /** `document_next_reminder_staff`: the assignee's staff reference as the record carries it. */
  assignedUser: unknown;
  notes: string | null;
}

/** Whether the record is flagged, for the footer's flag button and the flags tool. */
export interface FlagsCtx {
  document_flagged: boolean;
  documentId: string | null;
  entity: string | null;
}

/** What the share tool sends with a link. */
export interface LinksCtx {
  documentId: string | null;
  entity: string | null;
  /** `document_title`, or "TBD" when absent. */
  documentTitle: string;
}

/** One group of a record's relationship graph as the record carries it. */
export interface GraphRef {
  graph_key: string;
  graph_label: string;
  graph_entity: string;
  graph_ids: string[];
}

/**
 * The frame's side of a window. The first three are always given; the
 * others only by frames that draw what they feed (a test's fake may leave
 * them out).
 */
export interface WindowController {
  setTitle: (title: string) => void;
  setSaveCtx: (ctx: SaveCtx) => void;
  setBoxConfigCtx: (ctx: BoxConfigCtx) => void;
  /** The handler of the header menu's actions; null clears it. */
  setActionHandler?: (handler: ActionHandler | null) => void;
  /** Extra header content (the report view's buttons); null clears it. */
  setRightSlot?: (content: ReactNode) => void;
  setSnapshotCtx?: (ctx: SnapshotCtx) => void;
  setGraphCtx?: (list: readonly GraphRef[]) => void;
  setReminderCtx?: (ctx: ReminderCtx) => void;
  setFlagsCtx?: (ctx: FlagsCtx) => void;
  setLinksCtx?: (ctx: LinksCtx) => void;
  /** Binds the record to this window in the drop-target registry. */
  setWinMeta?: (documentId: string, entity: string) => void;
  clearWinMeta?: () => void;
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

/** A record's graph references (its `document_graph`); entries without a key or entity are left out. */
export function graphRefsOf(graph: unknown): GraphRef[] {
  return recordsOf(graph).flatMap((entry) => {
    const key = nonEmptyString(entry.graph_key);
    const entity = nonEmptyString(entry.graph_entity);
    if (key === undefined || entity === undefined) return [];
    const ids = listOf(entry.graph_ids).flatMap((id) => {
      const text = idText(id);
      return text === null ? [] : [text];
    });
    return [
      {
        graph_key: key,
        graph_label: nonEmptyString(entry.graph_label) ?? key,
        graph_entity: entity,
        graph_ids: ids,
      },
    ];
  });
}
