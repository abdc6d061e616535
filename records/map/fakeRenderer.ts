// A renderer for tests: it draws nothing, keeps what the view asked of it,
// and lets the test fire the map's events.

import type {
  Bounds,
  CircleLayer,
  ClickedFeature,
  ClusterOptions,
  FeatureCollection,
  LngLat,
  MapOptions,
  MapRenderer,
  RenderedMap,
  ScreenCluster,
} from "./renderer.ts";

export interface FakeMap extends RenderedMap {
  options: MapOptions;
  controls: string[];
  sources: Map<string, { data: FeatureCollection; cluster: ClusterOptions | undefined }>;
  layers: CircleLayer[];
  cursor: string;
  removed: boolean;
  eased: { center: LngLat; zoom: number; durationMs: number }[];
  bounds: Bounds;
  clusters: ScreenCluster[];
  expansionZoom: number;
  fireLoad(): void;
  fireError(message: string): void;
  fireMoveEnd(): void;
  fireRender(): void;
  click(layer: string, features: ClickedFeature[]): void;
  enter(layer: string): void;
  leave(layer: string): void;
}

export interface FakeRenderer extends MapRenderer {
  token: string | null | undefined;
  maps: FakeMap[];
  /** When set, `createMap` throws it, as a web view without WebGL does. */
  failure: Error | null;
}

export function createFakeRenderer(): FakeRenderer {
  const renderer: FakeRenderer = {
    token: undefined,
    maps: [],
    failure: null,
    setAccessToken(token) {
      renderer.token = token;
    },
    createMap(options) {
      if (renderer.failure) throw renderer.failure;
      const map = fakeMap(options);
      renderer.maps.push(map);
      return map;
    },
  };
  return renderer;
}

function fakeMap(options: MapOptions): FakeMap {
  const on = new Map<string, (() => void)[]>();
  const layerClicks = new Map<string, ((features: ClickedFeature[]) => void)[]>();
  const errors: ((message: string) => void)[] = [];
  const add = (event: string, listener: () => void) => {
    on.set(event, [...(on.get(event) ?? []), listener]);
  };
  const fire = (event: string) => {
    for (const listener of on.get(event) ?? []) listener();
  };
  const map: FakeMap = {
    options,
    controls: [],
    sources: new Map(),
    layers: [],
    cursor: "",
    removed: false,
    eased: [],
    bounds: { sw: [-87.5, 35.6], ne: [-86.2, 36.2] },
    clusters: [],
    expansionZoom: 12,
    addNavigationControl() {
      map.controls.push("navigation");
    },
    onLoad: (listener) => {
      add("load", listener);
    },
    onError: (listener) => errors.push(listener),
    addGeoJsonSource(id, data, cluster) {
      map.sources.set(id, { data, cluster });
    },
    addCircleLayer(layer) {
      map.layers.push(layer);
    },
    onLayerClick(layer, listener) {
      layerClicks.set(layer, [...(layerClicks.get(layer) ?? []), listener]);
    },
    onLayerEnter: (layer, listener) => {
      add(`enter:${layer}`, listener);
    },
    onLayerLeave: (layer, listener) => {
      add(`leave:${layer}`, listener);
    },
    onMoveEnd: (listener) => {
      add("moveend", listener);
    },
    onRender: (listener) => {
      add("render", listener);
    },
    getBounds: () => map.bounds,
    setSourceData(id, data) {
      const source = map.sources.get(id);
      if (!source) throw new Error(`no source ${id}`);
      source.data = data;
    },
    setCursor(cursor) {
      map.cursor = cursor;
    },
    clustersInView: () => map.clusters,
    clusterExpansionZoom: () => Promise.resolve(map.expansionZoom),
    easeTo(center, zoom, durationMs) {
      map.eased.push({ center, zoom, durationMs });
    },
    remove() {
      map.removed = true;
      on.clear();
      layerClicks.clear();
    },
    fireLoad: () => {
      fire("load");
    },
    fireError(message) {
      for (const listener of errors) listener(message);
    },
    fireMoveEnd: () => {
      fire("moveend");
    },
    fireRender: () => {
      fire("render");
    },
    click(layer, features) {
      for (const listener of layerClicks.get(layer) ?? []) listener(features);
    },
    enter: (layer) => {
      fire(`enter:${layer}`);
    },
    leave: (layer) => {
      fire(`leave:${layer}`);
    },
  };
  return map;
}
