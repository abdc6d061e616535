// The notes button of a window's tool footer: the record's last note in
// short, or "add note". The footer of a record's pane asks for the last note
// whenever the record it shows changes (report and snapshot windows have no
// notes button).

import { useEffect } from "react";
import { useLastNote, useLastNotes } from "./LastNotesProvider.tsx";
import { notePreview } from "./notes.ts";
import { useNow } from "./useNow.ts";

export interface NotesButtonProps {
  documentId: string | null;
  /** Whether the notes tool is open. */
  active: boolean;
  onToggle: () => void;
}

export function NotesButton({ documentId, active, onToggle }: NotesButtonProps) {
  const lastNotes = useLastNotes();
  const note = useLastNote(documentId);
  const now = useNow();
  useEffect(() => {
    if (lastNotes !== null && documentId !== null && documentId !== "") {
      void lastNotes.refresh(documentId);
    }
  }, [documentId, lastNotes]);
  const preview = note === null ? "add note" : notePreview(note, now);
  return (
    <button
      type="button"
      className={["os-btn", "notes-button", active ? "is-active" : ""].filter(Boolean).join(" ")}
      data-win-action="true"
      data-tool-button="notes"
      title={note === null ? undefined : note.text}
      onClick={onToggle}
    >
      {preview}
    </button>
  );
}
