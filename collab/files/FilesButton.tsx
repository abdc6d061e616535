// The footer's files button of a record whose layout allows files: "files",
// or "uploading" in blue while this pane's uploads run; dark while the tool
// is open.

import "./files.css";

export interface FilesButtonProps {
  active: boolean;
  /** The pane's uploads whose request has not ended. */
  uploading?: number;
  onToggle: () => void;
}

export function FilesButton({ active, uploading = 0, onToggle }: FilesButtonProps) {
  const busy = uploading > 0;
  const className = [
    "os-btn",
    "files-button",
    busy ? "os-bg--blue" : "os-btn--muted",
    active ? "is-active" : "",
  ]
    .filter(Boolean)
    .join(" ");
  return (
    <button
      type="button"
      className={className}
      data-tool-button="files"
      data-uploading={busy ? "true" : "false"}
      data-win-action="true"
      onClick={onToggle}
    >
      {busy ? "uploading" : "files"}
    </button>
  );
}
