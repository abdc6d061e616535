// What a press on a window drag region (the bars) asks of the host: the
// primary button starts moving the window, a double press toggles maximise.
// Presses on controls inside the region (buttons, fields, links, anything
// marked data-no-drag) are left to those controls.

export type DragAction = "start_dragging" | "toggle_maximize" | null;

export interface DragPress {
  /** MouseEvent.button: 0 for the primary button. */
  button: number;
  /** MouseEvent.detail: the click count of this press. */
  detail: number;
  /** Whether the press landed on a control inside the region. */
  onControl: boolean;
}

export function dragAction({ button, detail, onControl }: DragPress): DragAction {
  if (button !== 0 || onControl) return null;
  return detail >= 2 ? "toggle_maximize" : "start_dragging";
}

export const CONTROL_SELECTOR =
  "button, a, input, textarea, select, label, [role='button'], [data-no-drag]";
