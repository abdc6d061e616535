// The tree's trail: the containers opened from the top level down.

import { itemId, itemTitle, type LoomItem } from "./loom.ts";

export interface TrailEntry {
  id: string;
  title: string;
  score?: unknown;
}

export type Trail = readonly TrailEntry[];

export function entryOf(item: LoomItem): TrailEntry {
  return { id: itemId(item), title: itemTitle(item), score: item.loom_readiness_score };
}

/** The level the trail shows: its last entry's id, or null for the top level. */
export function currentLevel(trail: Trail): string | null {
  return trail.at(-1)?.id ?? null;
}

/** The trail cut after entry `index`; -1 empties it. */
export function cutTrail(trail: Trail, index: number): Trail {
  return trail.slice(0, index + 1);
}
