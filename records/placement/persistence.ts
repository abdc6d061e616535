// Placement across restarts: the docks in `os_dock_state_v2` and the
// floating document windows in `os_float_state_v2`, each with its place
// (`pos`: x, y, w, h) once it has one; entries written before places were
// kept have none and open where a new window would. Report and snapshot
// windows are never stored. Stored text that cannot be read or parsed is
// ignored, entry by entry.

import { idText, isRecord, nonEmptyString, recordsOf, stringOf } from "../../client/decode/json.ts";
import type { DockEntry, FloatWindow, WindowPosition } from "./types.ts";

/** Stacking number of the first restored window; raises count on from here. */
export const BASE_Z_INDEX = 1000;

const UNSTORED_KINDS = new Set(["report", "snapshot"]);

function parse(text: string | null): unknown {
  if (text === null) return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return null;
  }
}

function storedDock(value: unknown): DockEntry | null {
  if (!isRecord(value)) return null;
  const entity = nonEmptyString(value.entity);
  const documentId = idText(value.documentId);
  return entity === undefined || documentId === null ? null : { entity, documentId };
}

/** The docks as stored; a side without both entity and document id is empty. */
export function readDockState(text: string | null): {
  left: DockEntry | null;
  right: DockEntry | null;
} {
  const stored = parse(text);
  if (!isRecord(stored)) return { left: null, right: null };
  return { left: storedDock(stored.left), right: storedDock(stored.right) };
}

export function dockStateText(left: DockEntry | null, right: DockEntry | null): string {
  const side = (entry: DockEntry | null) =>
    entry === null ? null : { entity: entry.entity, documentId: entry.documentId };
  return JSON.stringify({ left: side(left), right: side(right) });
}

function finite(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

/** A stored place: x and y, with w and h when both are there; null when unreadable. */
function storedPlace(value: unknown): WindowPosition | null {
  if (!isRecord(value) || !finite(value.x) || !finite(value.y)) return null;
  const place: WindowPosition = { x: value.x, y: value.y };
  if (finite(value.w) && finite(value.h) && value.w > 0 && value.h > 0) {
    place.w = value.w;
    place.h = value.h;
  }
  return place;
}

/**
 * The stored floating windows, in their order, as minimized document
 * windows that fetch their document when shown. Entries without a text id,
 * and report or snapshot entries, are skipped.
 */
export function readFloatState(text: string | null): FloatWindow[] {
  const windows: FloatWindow[] = [];
  for (const entry of recordsOf(parse(text))) {
    const id = nonEmptyString(entry.id);
    if (id === undefined) continue;
    const kind = nonEmptyString(entry.kind) ?? "generic";
    if (UNSTORED_KINDS.has(kind)) continue;
    windows.push({
      id,
      title: stringOf(entry.title) ?? "Untitled",
      kind,
      payload: { _id: id },
      minimized: true,
      zIndex: BASE_Z_INDEX + windows.length,
      titleClass: stringOf(entry.titleClass) ?? null,
      readonly: false,
      initialPos: storedPlace(entry.pos),
    });
  }
  return windows;
}

export function floatStateText(floats: readonly FloatWindow[]): string {
  return JSON.stringify(
    floats
      .filter((win) => !UNSTORED_KINDS.has(win.kind))
      .map(({ id, title, kind, titleClass, initialPos }) => ({
        id,
        title,
        kind,
        titleClass,
        ...(initialPos === null ? {} : { pos: initialPos }),
      })),
  );
}
