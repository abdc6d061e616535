import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { feature } from "topojson-client";
import type { GeometryCollection, Topology } from "topojson-specification";
import { REGIONS } from "../seed/pools";

/** FIPS code of Tennessee: its counties' ids start with it. */
const TENNESSEE = "47";

/** A GeoJSON feature of the base map; `kind` is what the style's layers filter on. */
export interface BaseFeature {
  type: "Feature";
  id?: string | number;
  properties: { kind: "state" | "county" | "town"; name: string };
  geometry: { type: string; coordinates: unknown };
}

export interface BaseMap {
  type: "FeatureCollection";
  features: BaseFeature[];
}

/**
 * The base map the demo server serves: the outline of Tennessee and its
 * counties (U.S. Census Bureau data as packed by us-atlas, read with
 * topojson-client), and the seeded towns as points.
 */
export function buildBaseMap(): BaseMap {
  const require = createRequire(import.meta.url);
  const topology = JSON.parse(
    readFileSync(require.resolve("us-atlas/counties-10m.json"), "utf8"),
  ) as Topology<{
    counties: GeometryCollection<{ name: string }>;
    states: GeometryCollection<{ name: string }>;
  }>;
  const outlines = (object: "states" | "counties", kind: "state" | "county") => {
    const collection = feature(topology, topology.objects[object]);
    return collection.features
      .filter((f) => String(f.id ?? "").startsWith(TENNESSEE))
      .map((f): BaseFeature => ({
        type: "Feature",
        id: String(f.id),
        properties: { kind, name: f.properties?.name ?? "" },
        geometry: f.geometry as BaseFeature["geometry"],
      }));
  };
  const towns = REGIONS.flatMap((region) => region.cities).map((city): BaseFeature => ({
    type: "Feature",
    properties: { kind: "town", name: city.name },
    geometry: { type: "Point", coordinates: [city.lng, city.lat] },
  }));
  return {
    type: "FeatureCollection",
    features: [...outlines("states", "state"), ...outlines("counties", "county"), ...towns],
  };
}

/** Paths of the map files, beside the API. */
export const STYLE_PATH = "map/style.json";
export const BASEMAP_PATH = "map/basemap.geojson";

/**
 * The map style (version 8) over the base map: a background, the counties
 * filled and outlined, the state's border and the towns as dots. It has no
 * glyphs and no sprite, and names no address but `ownUrl` (the server's own,
 * ending in `/`).
 */
export function mapStyle(ownUrl: string) {
  const kind = (name: string) => ["==", ["get", "kind"], name];
  return {
    version: 8,
    name: "vantle demo",
    sources: {
      basemap: { type: "geojson", data: `${ownUrl}${BASEMAP_PATH}` },
    },
    layers: [
      { id: "background", type: "background", paint: { "background-color": "#f4f3ef" } },
      {
        id: "county-fill",
        type: "fill",
        source: "basemap",
        filter: kind("county"),
        paint: { "fill-color": "#ffffff", "fill-opacity": 0.9 },
      },
      {
        id: "county-line",
        type: "line",
        source: "basemap",
        filter: kind("county"),
        paint: { "line-color": "#c9c6bd", "line-width": 0.8 },
      },
      {
        id: "state-line",
        type: "line",
        source: "basemap",
        filter: kind("state"),
        paint: { "line-color": "#8a877f", "line-width": 1.6 },
      },
      {
        id: "town-dot",
        type: "circle",
        source: "basemap",
        filter: kind("town"),
        paint: {
          "circle-radius": 3,
          "circle-color": "#8a877f",
          "circle-stroke-color": "#ffffff",
          "circle-stroke-width": 1,
        },
      },
    ],
  };
}
