// The map's sources and layers, with their paint.

import type { CircleLayer, ClusterOptions } from "./renderer.ts";

export const LOC_SOURCE = "loc-src";
export const LOC_LAYER = "loc-layer";
export const CLUSTER_LAYER = "loc-cluster-layer";
export const ACTIVE_SOURCE = "loc-active-src";
export const ACTIVE_LAYER = "loc-active-layer";

/** A location's dot. */
export const DOT_PAINT = {
  "circle-radius": 5,
  "circle-color": "#111",
  "circle-stroke-width": 2,
  "circle-stroke-color": "rgba(255,255,255,0.9)",
  "circle-stroke-opacity": 1,
  "circle-opacity": 0.9,
};

/** The active location's dot, drawn on top of the others. */
export const ACTIVE_PAINT = {
  "circle-radius": 7,
  "circle-color": "#2563eb",
  "circle-stroke-width": 3,
  "circle-stroke-color": "rgba(37,99,235,0.4)",
  "circle-stroke-opacity": 1,
  "circle-opacity": 1,
};

/** Clusters grow in steps with the number of locations they hold: under 10, 100, 1,000, and more. */
export const CLUSTER_PAINT = {
  "circle-color": "#111",
  "circle-opacity": 0.85,
  "circle-stroke-width": 2,
  "circle-stroke-color": "#fff",
  "circle-radius": ["step", ["get", "point_count"], 14, 10, 18, 100, 24, 1000, 30],
};

export const CLUSTERING: ClusterOptions = { radius: 40, maxZoom: 14 };

/** In the order they are added: each is drawn over the ones before it. */
export const MAP_LAYERS: readonly CircleLayer[] = [
  { id: CLUSTER_LAYER, source: LOC_SOURCE, paint: CLUSTER_PAINT, filter: ["has", "point_count"] },
  { id: LOC_LAYER, source: LOC_SOURCE, paint: DOT_PAINT, filter: ["!", ["has", "point_count"]] },
  { id: ACTIVE_LAYER, source: ACTIVE_SOURCE, paint: ACTIVE_PAINT },
];
