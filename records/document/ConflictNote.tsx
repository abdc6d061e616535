// Beside a field that the user and someone else both changed: who changed it,
// the value it has on the server now, and the two choices. The rules of
// settling live in the workspace store.

import type { WorkspaceConflict } from "../workspace/workspace.ts";
import { displayText } from "./fieldValues.ts";

export interface ConflictNoteProps {
  conflict: WorkspaceConflict;
  /** Shown before the server's value when the note is not beside its field. */
  label?: string | undefined;
  keepMine: (field: string) => void;
  takeTheirs: (field: string) => void;
}

export function ConflictNote({ conflict, label, keepMine, takeTheirs }: ConflictNoteProps) {
  const theirs = conflict.theirs === null ? "(empty)" : displayText(conflict.theirs);
  return (
    <div className="sw-conflict" role="alert" data-conflict-field={conflict.field}>
      <span className="sw-conflict__text">Changed by {conflict.by} meanwhile</span>
      <span className="sw-conflict__theirs">
        {label === undefined ? "" : `${label}: `}
        {theirs}
      </span>
      <span className="sw-conflict__actions">
        <button
          type="button"
          className="os-btn"
          onClick={() => {
            keepMine(conflict.field);
          }}
        >
          Keep mine
        </button>
        <button
          type="button"
          className="os-btn"
          onClick={() => {
            takeTheirs(conflict.field);
          }}
        >
          Take theirs
        </button>
      </span>
    </div>
  );
}
