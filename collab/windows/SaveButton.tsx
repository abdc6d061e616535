// The header's save state of a document window: offered when the layout
// allows saving and the window is not read-only. "saving" while a save runs
// (disabled), "unsaved" while there are unsaved changes (a click saves the
// record's workspace), otherwise "saved", which does nothing.

import type { BoxConfigCtx, SaveCtx } from "../../records/index.ts";

type SaveState = "saving" | "unsaved" | "saved";

const STATE_CLASS: Record<SaveState, string> = {
  saving: "os-bg--blue-dark",
  unsaved: "os-bg--red-dark is-unsaved",
  saved: "os-bg--faded",
};

export function SaveButton({
  save,
  box,
  readOnly,
  onSave,
}: {
  save: SaveCtx;
  box: BoxConfigCtx;
  readOnly: boolean;
  onSave: () => void;
}) {
  if (!box.canSave || readOnly) return null;
  const state: SaveState = save.saving ? "saving" : save.hasUnsavedChanges ? "unsaved" : "saved";
  return (
    <button
      type="button"
      className={`os-btn sw-save ${STATE_CLASS[state]}`}
      data-win-action="true"
      data-save-state={state}
      data-unsaved={save.hasUnsavedChanges ? "true" : "false"}
      disabled={save.saving}
      onClick={() => {
        if (state === "unsaved") onSave();
      }}
    >
      {state}
    </button>
  );
}
