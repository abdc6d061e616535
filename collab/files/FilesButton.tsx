// The footer's files button of a record whose layout allows files: "files",
// or "uploading" while this pane's uploads run; dark while the tool is open.

export interface FilesButtonProps {
  active: boolean;
  onToggle: () => void;
}

export function FilesButton({ active, onToggle }: FilesButtonProps) {
  return (
    <button
      type="button"
      className={`os-btn os-btn--muted${active ? " is-active" : ""}`}
      data-tool-button="files"
      data-win-action="true"
      onClick={onToggle}
    >
      files
    </button>
  );
}
