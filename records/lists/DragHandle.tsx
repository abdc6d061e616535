// The drag handle of a card: a press starts a card drag between documents.
// Only this component reads the session's drag (from the provider the
// signed-in session mounts); without one, the handle starts nothing.

import { useEffect, useState } from "react";
import { useOptionalLotDrag, type LotDrag, type LotDragStart } from "../../collab/index.ts";

export interface DragHandleProps {
  /** What the drag carries, read at the press. */
  start: () => LotDragStart;
  /** Told when the drag this handle started begins and ends. */
  onDragging?: ((dragging: boolean) => void) | undefined;
}

/** Where no provider is mounted the handle starts nothing: that must not take the document down. */
const NO_DRAG: LotDrag = { startDrag: () => undefined, isDragging: false };

export function DragHandle({ start, onDragging }: DragHandleProps) {
  const drag = useOptionalLotDrag() ?? NO_DRAG;
  const { isDragging } = drag;
  const [started, setStarted] = useState(false);
  // The drag this handle started ends when the session's drag ends.
  const [wasDragging, setWasDragging] = useState(isDragging);
  if (wasDragging !== isDragging) {
    setWasDragging(isDragging);
    if (!isDragging) setStarted(false);
  }
  const dragging = started && isDragging;
  useEffect(() => {
    onDragging?.(dragging);
  }, [dragging, onDragging]);
  return (
    <span
      className="lc__handle"
      data-drag-handle="true"
      role="button"
      aria-label="drag"
      title="drag"
      onMouseDown={(event) => {
        if (event.button !== 0 || drag.isDragging) return;
        event.preventDefault();
        setStarted(true);
        drag.startDrag(start());
      }}
    >
      ⠿
    </span>
  );
}
