// The tools a document window's drawer can hold, by key. The frame draws the
// drawer and the footer; each tool is one entry here, so a new tool is one
// more line in `collab/tools.ts`.

import type { ReactNode } from "react";
import type { PostFetch } from "../../client/request/request.ts";
import type {
  FlagsCtx,
  GraphRef,
  LinksCtx,
  ReminderCtx,
  SnapshotCtx,
} from "../../records/index.ts";
import type { PaneFilesHandle } from "../files/paneFiles.ts";

export type ToolKey = "files" | "reminder" | "flags" | "links" | "graph" | "snapshots" | "notes";

/** The drawer header's label of each tool. */
export const TOOL_LABELS: Record<ToolKey, string> = {
  files: "Files",
  reminder: "Tasks",
  flags: "Flags",
  links: "Share",
  graph: "Graph",
  snapshots: "Snapshots",
  notes: "Notes",
};

/** What an open tool gets from its window. */
export interface ToolContext {
  /** The record the window shows; null for a window without one. */
  entity: string | null;
  documentId: string | null;
  postFetch: PostFetch;
  /** Opens a record the way this pane opens related records (left dock: `openFromLeft`). */
  openRecord: (entity: string, documentId: string) => void;
  snapshotCtx: SnapshotCtx;
  graphList: readonly GraphRef[];
  reminderCtx: ReminderCtx;
  flagsCtx: FlagsCtx;
  linksCtx: LinksCtx;
  /** The pane's file list, uploading count and uploads. */
  files: PaneFilesHandle;
  /** Closes the tool. */
  close: () => void;
}

export interface ToolEntry {
  key: ToolKey;
  /** Right-anchored drawers: notes and tasks. */
  side: "left" | "right";
  render: (context: ToolContext) => ReactNode;
}
