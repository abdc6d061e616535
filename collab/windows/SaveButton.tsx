// The header's save button of a document window: offered when the layout
// allows saving and the window is not read-only, disabled while a save runs,
// marked while there are unsaved changes. A click saves the record's
// workspace.

import type { BoxConfigCtx, SaveCtx } from "../../records/index.ts";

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
  return (
    <button
      type="button"
      className={[
        "os-btn",
        "sw-save",
        save.hasUnsavedChanges ? "is-unsaved" : "os-btn--muted",
      ].join(" ")}
      data-win-action="true"
      data-unsaved={save.hasUnsavedChanges ? "true" : "false"}
      disabled={save.saving}
      onClick={onSave}
    >
      {save.saving ? "saving…" : "save"}
    </button>
  );
}
