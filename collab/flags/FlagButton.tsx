// The footer's flag button of a flagged record: orange, dark while the flags
// tool is open.

export interface FlagButtonProps {
  active: boolean;
  onToggle: () => void;
}

export function FlagButton({ active, onToggle }: FlagButtonProps) {
  return (
    <button
      type="button"
      className={`os-btn ${active ? "os-bg--dark" : "os-bg--orange"}`}
      data-tool-button="flags"
      data-win-action="true"
      onClick={onToggle}
    >
      flag
    </button>
  );
}
