// The header's save button of a document window: offered when the layout
// allows saving and the window is not read-only, disabled while a save runs,
// marked while there are unsaved changes.

import type { BoxConfigCtx, SaveCtx } from "./windowController.ts";

export function SaveButton({
  save,
  box,
  readOnly,
}: {
  save: SaveCtx;
  box: BoxConfigCtx;
  readOnly: boolean;
}) {
  if (!box.canSave || readOnly) return null;
  const { onSave } = save;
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
      disabled={save.saving || !onSave}
      onClick={() => {
        onSave?.();
      }}
    >
      {save.saving ? "saving…" : "save"}
    </button>
  );
}
