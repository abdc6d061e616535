// The drag handle of a file card: a press starts the session's drag of the
// file onto another record's window. Without the session's drag (a tool
// drawn on its own) a press starts nothing.

import { useOptionalLotDrag } from "../drag/DragContext.tsx";
import type { LotDragStart } from "../drag/lotDrag.ts";

export function FileDragHandle({ start }: { start: () => LotDragStart }) {
  const drag = useOptionalLotDrag();
  return (
    <span
      className="files-card__handle"
      data-drag-handle="true"
      role="button"
      aria-label="drag"
      title="drag"
      onMouseDown={(event) => {
        if (event.button !== 0 || drag === null || drag.isDragging) return;
        event.preventDefault();
        drag.startDrag(start());
      }}
    >
      ⠿
    </span>
  );
}
