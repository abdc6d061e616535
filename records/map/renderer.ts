// What the location map asks of a map renderer. The view talks only to this
// interface: `maplibreRenderer.ts` draws with WebGL, `fakeRenderer.ts` records
// the calls for tests. Coordinates are [longitude, latitude].

export type LngLat = [number, number];

/** The visible area: its south-west and north-east corners. */
export interface Bounds {
  sw: LngLat;
  ne: LngLat;
}

export interface PointFeature {
  type: "Feature";
  properties: Record<string, unknown>;
  geometry: { type: "Point"; coordinates: LngLat };
}

export interface FeatureCollection {
  type: "FeatureCollection";
  features: PointFeature[];
}

export interface ClusterOptions {
  /** Radius in pixels within which points join a cluster. */
  radius: number;
  /** Above this zoom no cluster is formed. */
  maxZoom: number;
}

/** A circle layer over one source; `paint` and `filter` are in the style language. */
export interface CircleLayer {
  id: string;
  source: string;
  paint: Record<string, unknown>;
  filter?: unknown[];
}

/** A cluster drawn on screen: its id, how many points it holds and where it is. */
export interface ScreenCluster {
  id: number;
  count: number;
  lngLat: LngLat;
  x: number;
  y: number;
}

/** A feature under the pointer: its properties and, for a point, where it lies. */
export interface ClickedFeature {
  properties: Record<string, unknown>;
  lngLat: LngLat | null;
}

export interface MapOptions {
  container: HTMLElement;
  /** Address of the style document. */
  style: string;
  center: LngLat;
  zoom: number;
}

export type Unsubscribe = () => void;

/**
 * One map drawn in an element. Listeners may be added before "load"; layer
 * click listeners receive the features under the pointer, the topmost
 * first.
 */
export interface RenderedMap {
  /** Zoom buttons without the compass, at the top right. */
  addNavigationControl(): void;
  onLoad(listener: () => void): void;
  /** The style (or another resource of the map) failed to load. */
  onError(listener: (message: string) => void): void;
  addGeoJsonSource(id: string, data: FeatureCollection, cluster?: ClusterOptions): void;
  /** Adds on top of the layers already added. */
  addCircleLayer(layer: CircleLayer): void;
  onLayerClick(layer: string, listener: (features: ClickedFeature[]) => void): void;
  onLayerEnter(layer: string, listener: () => void): void;
  onLayerLeave(layer: string, listener: () => void): void;
  onMoveEnd(listener: () => void): void;
  /** Called after every frame drawn. */
  onRender(listener: () => void): void;
  getBounds(): Bounds;
  setSourceData(source: string, data: FeatureCollection): void;
  setCursor(cursor: string): void;
  /** The clusters of `layer` that lie in view. */
  clustersInView(layer: string): ScreenCluster[];
  /** The zoom at which a cluster of `source` splits. */
  clusterExpansionZoom(source: string, clusterId: number): Promise<number>;
  easeTo(center: LngLat, zoom: number, durationMs: number): void;
  /** Frees the map and its listeners; the element is left empty. */
  remove(): void;
}

export interface MapRenderer {
  /**
   * The token sent with requests to the style's own host, or null for none.
   * Set before `createMap`.
   */
  setAccessToken(token: string | null): void;
  /** Throws when the web view cannot draw (no WebGL). */
  createMap(options: MapOptions): RenderedMap;
}
