// The map renderer over maplibre-gl. This module, the library and its style
// sheet load only when a map is first shown (see WorkMap).

import {
  Map as GlMap,
  NavigationControl,
  setWorkerUrl,
  type GeoJSONSource,
  type MapGeoJSONFeature,
  type RequestParameters,
} from "maplibre-gl";
import "maplibre-gl/dist/maplibre-gl.css";
// The library starts its worker from a module beside its own file, an address
// it cannot work out under the interface's own scheme; the build copies the
// worker into the packed assets, and this is its address there.
import workerAsset from "maplibre-gl/dist/maplibre-gl-worker.mjs?url";

import type {
  Bounds,
  ClickedFeature,
  FeatureCollection,
  LngLat,
  MapRenderer,
  RenderedMap,
  ScreenCluster,
} from "./renderer.ts";
import { withAccessToken } from "./settings.ts";

function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "object" && error !== null && "error" in error) {
    return errorText(error.error);
  }
  return String(error);
}

/** A feature's point, if it is one. */
function pointOf(feature: MapGeoJSONFeature): LngLat | null {
  const geometry = feature.geometry as { type: string; coordinates?: unknown };
  if (geometry.type !== "Point" || !Array.isArray(geometry.coordinates)) return null;
  const [lng, lat] = geometry.coordinates as unknown[];
  return typeof lng === "number" && typeof lat === "number" ? [lng, lat] : null;
}

function clicked(feature: MapGeoJSONFeature): ClickedFeature {
  return { properties: feature.properties, lngLat: pointOf(feature) };
}

// After `setData` the renderer reloads the source's tiles on a later frame
// but does not always draw again once they are back: the new data (the
// docked location's highlight) stayed off screen until something else moved
// the map. So after the update, watch the source: once its tiles have been
// reloading and are loaded again, ask for one more frame (and once anyway
// when no reload is seen within the frames allowed). Delete when a lone
// `setData` on a still map shows in the web view without it (the map
// journey's highlighted dot checks it).
const REPAINT_WAIT_FRAMES = 240;

function repaintWhenReloaded(map: GlMap, sourceId: string): void {
  let reloading = false;
  let frames = REPAINT_WAIT_FRAMES;
  const check = () => {
    let loaded: boolean;
    try {
      loaded = map.isSourceLoaded(sourceId);
    } catch {
      return; // the source or the map is gone
    }
    if (!loaded) reloading = true;
    else if (reloading || frames <= 0) {
      // Two frames: the web view may show a WebGL frame only once the next is drawn.
      map.triggerRepaint();
      requestAnimationFrame(() => {
        map.triggerRepaint();
      });
      return;
    }
    frames -= 1;
    requestAnimationFrame(check);
  };
  requestAnimationFrame(check);
}

function glMap(map: GlMap): RenderedMap {
  const source = (id: string) => map.getSource<GeoJSONSource>(id);
  return {
    addNavigationControl() {
      map.addControl(new NavigationControl({ showCompass: false }), "top-right");
    },
    onLoad(listener) {
      map.on("load", listener);
    },
    onError(listener) {
      map.on("error", (event) => {
        listener(errorText(event));
      });
    },
    addGeoJsonSource(id, data, cluster) {
      map.addSource(id, {
        type: "geojson",
        data,
        ...(cluster
          ? { cluster: true, clusterRadius: cluster.radius, clusterMaxZoom: cluster.maxZoom }
          : {}),
      });
    },
    addCircleLayer(layer) {
      map.addLayer({
        id: layer.id,
        type: "circle",
        source: layer.source,
        paint: layer.paint,
        ...(layer.filter ? { filter: layer.filter } : {}),
      } as Parameters<GlMap["addLayer"]>[0]);
    },
    onLayerClick(layer, listener) {
      map.on("click", layer, (event) => {
        listener((event.features ?? []).map(clicked));
      });
    },
    onLayerEnter(layer, listener) {
      map.on("mouseenter", layer, listener);
    },
    onLayerLeave(layer, listener) {
      map.on("mouseleave", layer, listener);
    },
    onMoveEnd(listener) {
      map.on("moveend", listener);
    },
    onRender(listener) {
      map.on("render", listener);
    },
    getBounds(): Bounds {
      const bounds = map.getBounds();
      return {
        sw: [bounds.getWest(), bounds.getSouth()],
        ne: [bounds.getEast(), bounds.getNorth()],
      };
    },
    setSourceData(id, data: FeatureCollection) {
      const found = source(id);
      if (!found) return;
      found
        .setData(data)
        .then(() => {
          repaintWhenReloaded(map, id);
        })
        .catch(() => undefined);
    },
    setCursor(cursor) {
      map.getCanvas().style.cursor = cursor;
    },
    clustersInView(layer) {
      if (!map.getLayer(layer)) return [];
      const seen = new Set<number>();
      const found: ScreenCluster[] = [];
      for (const feature of map.queryRenderedFeatures({ layers: [layer] })) {
        const id = Number(feature.properties.cluster_id);
        const at = pointOf(feature);
        if (!Number.isFinite(id) || seen.has(id) || at === null) continue;
        seen.add(id);
        const [lng, lat] = at;
        const point = map.project([lng, lat]);
        found.push({
          id,
          count: Number(feature.properties.point_count),
          lngLat: [lng, lat],
          x: point.x,
          y: point.y,
        });
      }
      return found;
    },
    clusterExpansionZoom(sourceId, clusterId) {
      const found = source(sourceId);
      if (!found) return Promise.reject(new Error(`no source ${sourceId}`));
      return found.getClusterExpansionZoom(clusterId);
    },
    easeTo(center, zoom, durationMs) {
      map.easeTo({ center, zoom, duration: durationMs });
    },
    remove() {
      map.remove();
    },
  };
}

let workerSet = false;

export function createMaplibreRenderer(): MapRenderer {
  let token: string | null = null;
  return {
    setAccessToken(value) {
      token = value;
    },
    createMap(options) {
      if (!workerSet) {
        setWorkerUrl(new URL(workerAsset, window.location.href).href);
        workerSet = true;
      }
      const styleUrl = options.style;
      const map = new GlMap({
        container: options.container,
        style: styleUrl,
        center: options.center,
        zoom: options.zoom,
        attributionControl: false,
        transformRequest: (url: string): RequestParameters => ({
          url: withAccessToken(url, styleUrl, token),
        }),
      });
      return glMap(map);
    },
  };
}
