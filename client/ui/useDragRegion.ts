import { useCallback, type MouseEvent } from "react";
import { hasHost, invoke } from "../host/index.ts";
import { CONTROL_SELECTOR, dragAction } from "./dragRegion.ts";

/** Mouse-down handler that makes the element it is put on a window drag region. */
export function useDragRegion(): { onMouseDown: (event: MouseEvent<HTMLElement>) => void } {
  const onMouseDown = useCallback((event: MouseEvent<HTMLElement>) => {
    const target = event.target instanceof Element ? event.target : null;
    const control = target?.closest(CONTROL_SELECTOR);
    const action = dragAction({
      button: event.button,
      detail: event.detail,
      onControl: control !== null && control !== undefined && event.currentTarget.contains(control),
    });
    // In a plain browser (the dev server) there is no window to move.
    if (action === null || !hasHost()) return;
    event.preventDefault();
    const command =
      action === "start_dragging"
        ? "plugin:window|start_dragging"
        : "plugin:window|internal_toggle_maximize";
    invoke(command).catch((error: unknown) => {
      console.error("Window drag failed:", error);
    });
  }, []);
  return { onMouseDown };
}
