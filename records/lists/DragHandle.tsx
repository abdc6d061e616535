// The drag handle of a card: a press starts a card drag between documents.
// Only this component reads the session's drag (from the provider the
// signed-in session mounts); without one, the handle starts nothing.

import { useEffect, useState } from "react";
import { useLotDrag, type LotDrag, type LotDragStart } from "../../collab/index.ts";

export interface DragHandleProps {
  /** What the drag carries, read at the press. */
  start: () => LotDragStart;
  /** Told when the drag this handle started begins and ends. */
  onDragging?: ((dragging: boolean) => void) | undefined;
}

const NO_DRAG: LotDrag = { startDrag: () => undefined, isDragging: false };

/**
 * The session's drag, or one that starts nothing where no provider is
 * mounted: a missing provider must not take the whole document down.
 */
function useSessionDrag(): LotDrag {
  try {
    return useLotDrag();
  } catch {
    return NO_DRAG;
  }
}

export function DragHandle({ start, onDragging }: DragHandleProps) {
  const drag = useSessionDrag();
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
