// The drag handle of a card: a press starts a card drag between documents.
// Only this component reads the session's drag, so views without a drag
// handle (a read-only snapshot, a list of temp rows) need no drag provider.

import { useEffect, useState } from "react";
import { useLotDrag, type LotDragStart } from "../../collab/index.ts";

export interface DragHandleProps {
  /** What the drag carries, read at the press. */
  start: () => LotDragStart;
  /** Told when the drag this handle started begins and ends. */
  onDragging?: ((dragging: boolean) => void) | undefined;
}

export function DragHandle({ start, onDragging }: DragHandleProps) {
  const drag = useLotDrag();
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
