// The location map in the lookup's data column: the records' dots over the
// style's base map, the docked location highlighted, an overlay bar with the
// report and view-style menus, and the count of loaded locations. The view
// wires the renderer to the plain modules beside it; the renderer itself is
// loaded on first use.

import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { hostConfig } from "../../client/host/index.ts";
import { requestConfig } from "../../client/request/request.ts";
import { useConfigStore } from "../config/ConfigProvider.tsx";
import type { PlacementState } from "../placement/types.ts";
import { useWorkSpaceActions, useWorkSpaceState } from "../placement/WorkSpaceProvider.tsx";
import {
  activeCollection,
  badgeText,
  clickTarget,
  EMPTY_COLLECTION,
  locationFeatures,
} from "./features.ts";
import {
  ACTIVE_SOURCE,
  CLUSTER_LAYER,
  CLUSTERING,
  LOC_LAYER,
  LOC_SOURCE,
  MAP_LAYERS,
} from "./layers.ts";
import { createMapLoads, type MapLoads, type Timers } from "./loads.ts";
import { MapOverlayBar } from "./MapOverlayBar.tsx";
import type { LngLat, MapRenderer, RenderedMap } from "./renderer.ts";
import { resolveMapSettings, type MapSettings } from "./settings.ts";
import "./map.css";

export const INITIAL_CENTRE: LngLat = [-86.8689, 35.9251];
export const INITIAL_ZOOM = 10;
const CLUSTER_EASE_MS = 300;

const loadMaplibre = () => import("./maplibreRenderer.ts").then((m) => m.createMaplibreRenderer());

const selectActiveId = (state: PlacementState) => state.dockLeft?.documentId ?? null;

export interface WorkMapProps {
  /** Loads the renderer: the WebGL one unless a test passes another. */
  loadRenderer?: () => Promise<MapRenderer>;
  /** The style and token; by default the host's settings over the current server's style. */
  settings?: MapSettings | null;
  timers?: Timers;
}

const defaultSettings = () => resolveMapSettings(hostConfig(), requestConfig().clientApi);

/** Why the map cannot be drawn; thrown from render for the boundary around the map to show. */
export class MapUnavailable extends Error {
  override name = "MapUnavailable";
}

const NO_LOADS_STATE = { locations: [], count: 0, loading: false };
const noLoads: MapLoads = {
  getState: () => NO_LOADS_STATE,
  subscribe: () => () => undefined,
  moved: () => undefined,
  dispose: () => undefined,
};

export function WorkMap({ loadRenderer = loadMaplibre, settings, timers }: WorkMapProps) {
  const { postFetch } = useConfigStore();
  const { cascadeOpen } = useWorkSpaceActions();
  const activeId = useWorkSpaceState(selectActiveId);
  const element = useRef<HTMLDivElement>(null);
  const labels = useRef<HTMLDivElement>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [map, setMap] = useState<RenderedMap | null>(null);
  const [loads, setLoads] = useState<MapLoads>(noLoads);
  // The latest callbacks, read by the renderer's listeners without re-creating the map.
  const openRef = useRef(cascadeOpen);
  const postRef = useRef(postFetch);
  useEffect(() => {
    openRef.current = cascadeOpen;
    postRef.current = postFetch;
  }, [cascadeOpen, postFetch]);

  useEffect(() => {
    const container = element.current;
    if (!container) return;
    let disposed = false;
    let created: RenderedMap | null = null;
    let mapLoads: MapLoads | null = null;
    const fail = (reason: string) => {
      if (!disposed) setFailure(reason);
    };
    const chosen = settings === undefined ? defaultSettings() : settings;
    if (chosen === null) {
      fail("no map style is set and no server address is known");
      return;
    }
    loadRenderer()
      .then((renderer) => {
        if (disposed) return;
        renderer.setAccessToken(chosen.token);
        const drawn = renderer.createMap({
          container,
          style: chosen.styleUrl,
          center: INITIAL_CENTRE,
          zoom: INITIAL_ZOOM,
        });
        created = drawn;
        const current = createMapLoads({
          post: (path, body) => postRef.current(path, body),
          bounds: () => drawn.getBounds(),
          log: (prefix, error) => {
            console.error(prefix, error);
          },
          ...(timers ? { timers } : {}),
        });
        mapLoads = current;
        let loaded = false;
        drawn.addNavigationControl();
        drawn.onError((message) => {
          // Before "load" the style itself failed: nothing can be drawn.
          // Later failures (a source of the base map) leave the map working.
          if (!loaded) fail(message);
          else console.error("WorkMap renderer error:", message);
        });
        drawn.onLoad(() => {
          if (disposed) return;
          loaded = true;
          drawn.addGeoJsonSource(LOC_SOURCE, EMPTY_COLLECTION, CLUSTERING);
          drawn.addGeoJsonSource(ACTIVE_SOURCE, EMPTY_COLLECTION);
          for (const layer of MAP_LAYERS) drawn.addCircleLayer(layer);
          drawn.onLayerClick(LOC_LAYER, (features) => {
            const target = clickTarget(features[0]?.properties);
            if (target) openRef.current(target.entity, target.id);
          });
          drawn.onLayerClick(CLUSTER_LAYER, (features) => {
            const first = features[0];
            const id = Number(first?.properties.cluster_id);
            if (!first?.lngLat || !Number.isFinite(id)) return;
            const centre = first.lngLat;
            drawn
              .clusterExpansionZoom(LOC_SOURCE, id)
              .then((zoom) => {
                if (!disposed) drawn.easeTo(centre, zoom, CLUSTER_EASE_MS);
              })
              .catch(() => undefined);
          });
          for (const layer of [LOC_LAYER, CLUSTER_LAYER]) {
            drawn.onLayerEnter(layer, () => {
              drawn.setCursor("pointer");
            });
            drawn.onLayerLeave(layer, () => {
              drawn.setCursor("");
            });
          }
          drawn.onMoveEnd(() => {
            current.moved();
          });
          current.moved();
          setMap(drawn);
        });
        setLoads(current);
      })
      .catch((error: unknown) => {
        fail(error instanceof Error ? error.message : String(error));
      });
    return () => {
      disposed = true;
      mapLoads?.dispose();
      created?.remove();
    };
  }, [loadRenderer, settings, timers]);

  const state = useSyncExternalStore(loads.subscribe, loads.getState);

  // Every load replaces the dots.
  useEffect(() => {
    map?.setSourceData(LOC_SOURCE, locationFeatures(state.locations));
  }, [map, state.locations]);

  // The docked location, after every load and whenever the dock changes.
  useEffect(() => {
    map?.setSourceData(ACTIVE_SOURCE, activeCollection(state.locations, activeId));
  }, [map, state.locations, activeId]);

  // Cluster counts as small labels over their circles, moved with every frame.
  useEffect(() => {
    const layer = labels.current;
    if (!map || !layer) return;
    const shown = new Map<number, HTMLSpanElement>();
    let pending = false;
    const place = () => {
      pending = false;
      const seen = new Set<number>();
      for (const cluster of map.clustersInView(CLUSTER_LAYER)) {
        seen.add(cluster.id);
        let label = shown.get(cluster.id);
        if (!label) {
          label = document.createElement("span");
          label.className = "tile-map__cluster-count";
          shown.set(cluster.id, label);
          layer.append(label);
        }
        label.textContent = String(cluster.count);
        label.style.transform = `translate(${String(cluster.x)}px, ${String(cluster.y)}px) translate(-50%, -50%)`;
      }
      for (const [id, label] of shown) {
        if (!seen.has(id)) {
          label.remove();
          shown.delete(id);
        }
      }
    };
    map.onRender(() => {
      if (pending) return;
      pending = true;
      queueMicrotask(place);
    });
    place();
    return () => {
      layer.replaceChildren();
    };
  }, [map]);

  const badge = useMemo(() => badgeText(state.loading, state.count), [state.loading, state.count]);

  if (failure !== null) throw new MapUnavailable(failure);

  return (
    <div className="tile-map" data-testid="work-map">
      <div className="tile-map__canvas" ref={element} />
      <div className="tile-map__labels" ref={labels} aria-hidden="true" />
      <MapOverlayBar />
      <div className="tile-map-badge" data-loading={state.loading ? "true" : "false"}>
        {badge}
      </div>
    </div>
  );
}

export default WorkMap;
