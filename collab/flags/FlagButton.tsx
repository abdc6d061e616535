// The footer's flag button, shown while the record is flagged: orange, dark
// while the flags tool (FlagsTool.tsx) is open.

export interface FlagButtonProps {
  active: boolean;
  onToggle: () => void;
}

export function FlagButton({ active, onToggle }: FlagButtonProps) {
  return (
    <button
      type="button"
      className={`os-btn ${active ? "os-bg--dark" : "os-bg--orange"}`}
      aria-pressed={active}
      data-tool-button="flags"
      data-win-action="true"
      onClick={onToggle}
    >
      flag
    </button>
  );
}
