// The notes button of a window's tool footer: the record's last note in
// short, or "add note".

export interface NotesButtonProps {
  documentId: string | null;
  /** Whether the notes tool is open. */
  active: boolean;
  onToggle: () => void;
}

export function NotesButton({ active, onToggle }: NotesButtonProps) {
  return (
    <button
      type="button"
      className={["os-btn", active ? "is-active" : ""].filter(Boolean).join(" ")}
      data-win-action="true"
      onClick={onToggle}
    >
      add note
    </button>
  );
}
