// The report window's header buttons: Export, and the save state when the
// report can be saved ("saving", "unsaved" in red, "saved" faded; only
// "unsaved" reacts to a click).

import type { SaveState } from "./reportStore.ts";

const STATE_CLASS: Record<SaveState, string> = {
  saving: "os-bg--blue-dark",
  unsaved: "os-bg--red-dark is-unsaved",
  saved: "os-bg--faded",
};

export function ReportButtons({
  exporting,
  exportDisabled,
  saveState,
  onExport,
  onSave,
}: {
  exporting: boolean;
  exportDisabled: boolean;
  /** Null when the report cannot be saved. */
  saveState: SaveState | null;
  onExport: () => void;
  onSave: () => void;
}) {
  return (
    <>
      <button
        type="button"
        className="os-btn os-btn--muted"
        data-win-action="true"
        data-report-export=""
        disabled={exportDisabled}
        onClick={onExport}
      >
        {exporting ? "Exporting…" : "Export"}
      </button>
      {saveState !== null && (
        <button
          type="button"
          className={`os-btn sw-save ${STATE_CLASS[saveState]}`}
          data-win-action="true"
          data-save-state={saveState}
          disabled={saveState === "saving"}
          onClick={() => {
            if (saveState === "unsaved") onSave();
          }}
        >
          {saveState}
        </button>
      )}
    </>
  );
}
