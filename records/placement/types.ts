// The shapes of window placement: what sits in the two docks and which
// floating windows exist.

import type { DockCapacity } from "../../client/storage/index.ts";

export type { DockCapacity };

export type DockSide = "left" | "right";

/** A docked document. */
export interface DockEntry {
  entity: string;
  /** As text. */
  documentId: string;
}

export interface WindowPosition {
  x: number;
  y: number;
  w?: number;
  h?: number;
}

export interface FloatWindow {
  id: string;
  title: string;
  /** The entity for documents; `report`, `snapshot` or `generic` otherwise. */
  kind: string;
  payload: Record<string, unknown>;
  minimized: boolean;
  /** Stacking order; higher is in front. */
  zIndex: number;
  titleClass: string | null;
  readonly: boolean;
  /**
   * The window's place: where it first shows, then where it was last moved
   * or sized to (kept across minimise and relaunch); null until it has one,
   * for near the last pointer press.
   */
  initialPos: WindowPosition | null;
}

export interface PlacementState {
  dockLeft: DockEntry | null;
  dockRight: DockEntry | null;
  floats: readonly FloatWindow[];
  dockCapacity: DockCapacity;
}

export interface OpenWindowOptions {
  id?: string | undefined;
  kind?: string | undefined;
  title?: string | undefined;
  startMinimized?: boolean | undefined;
  titleClass?: string | null | undefined;
  readonly?: boolean | undefined;
}
