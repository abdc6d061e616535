// When a closing pane gives up its record's lock. A lock belongs to the
// record, not to one pane: it is released only when the pane that closes is
// the last one showing the record, docked or floating (minimised windows
// count, they come back with their edits). Moving a record between a dock and
// a floating window closes nothing, and report and snapshot windows show no
// live record, so they never release one.

import { idText } from "../../client/decode/json.ts";
import type { DockSide, FloatWindow, PlacementState } from "../../records/index.ts";

/** The live record a floating window shows; null for reports, snapshots and generic windows. */
export function recordOfWindow(win: FloatWindow): { entity: string; documentId: string } | null {
  if (win.kind === "report" || win.kind === "snapshot" || win.kind === "generic") return null;
  return { entity: win.kind, documentId: idText(win.payload._id) ?? win.id };
}

/** The ids of the records some pane shows. */
export function recordsShown(state: PlacementState): Set<string> {
  const shown = new Set<string>();
  for (const entry of [state.dockLeft, state.dockRight]) {
    if (entry) shown.add(entry.documentId);
  }
  for (const win of state.floats) {
    const record = recordOfWindow(win);
    if (record) shown.add(record.documentId);
  }
  return shown;
}

/** The records shown before a change and by no pane after it. */
export function recordsLeft(before: PlacementState, after: PlacementState): string[] {
  const still = recordsShown(after);
  return [...recordsShown(before)].filter((id) => !still.has(id));
}

export type ClosingPane = { at: "dock"; side: DockSide } | { at: "float"; id: string };

/** The record whose lock the closing pane releases, or null when it shows none or another pane still shows it. */
export function lockToRelease(state: PlacementState, closing: ClosingPane): string | null {
  let record: string | null;
  let after: PlacementState;
  if (closing.at === "dock") {
    const key = closing.side === "left" ? "dockLeft" : "dockRight";
    record = state[key]?.documentId ?? null;
    after = { ...state, [key]: null };
  } else {
    const win = state.floats.find((other) => other.id === closing.id);
    record = win ? (recordOfWindow(win)?.documentId ?? null) : null;
    after = { ...state, floats: state.floats.filter((other) => other.id !== closing.id) };
  }
  if (record === null) return null;
  return recordsLeft(state, after).includes(record) ? record : null;
}
