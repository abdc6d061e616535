// What the map computes from location records: their dots, the active
// location, what a click on a dot opens, and the badge's text.

import type { FeatureCollection, LngLat, PointFeature } from "./renderer.ts";

/** A location record as the map reads it; every field may be missing or malformed. */
export type LocationRecord = Record<string, unknown>;

export const EMPTY_COLLECTION: FeatureCollection = { type: "FeatureCollection", features: [] };

function text(value: unknown): string | null {
  if (typeof value === "string") return value;
  if (typeof value === "number" && Number.isFinite(value)) return String(value);
  return null;
}

function pointOf(record: LocationRecord): LngLat | null {
  const loc = record.location_loc;
  if (typeof loc !== "object" || loc === null) return null;
  const coordinates = (loc as { coordinates?: unknown }).coordinates;
  if (!Array.isArray(coordinates) || coordinates.length < 2) return null;
  const [lng, lat] = coordinates as unknown[];
  if (typeof lng !== "number" || typeof lat !== "number") return null;
  if (!Number.isFinite(lng) || !Number.isFinite(lat)) return null;
  return [lng, lat];
}

/** The record's dot, or null when it has no two finite coordinates. */
export function locationFeature(record: LocationRecord): PointFeature | null {
  const point = pointOf(record);
  if (point === null) return null;
  return {
    type: "Feature",
    properties: { doc_id: text(record._id) ?? "", company_id: text(record.location_company) },
    geometry: { type: "Point", coordinates: point },
  };
}

export function locationFeatures(records: readonly LocationRecord[]): FeatureCollection {
  const features: PointFeature[] = [];
  for (const record of records) {
    const feature = locationFeature(record);
    if (feature) features.push(feature);
  }
  return { type: "FeatureCollection", features };
}

/** The active location's dot: the loaded location whose id is `activeId`, if any. */
export function activeCollection(
  records: readonly LocationRecord[],
  activeId: string | null,
): FeatureCollection {
  if (activeId === null || activeId === "") return EMPTY_COLLECTION;
  const found = records.find((record) => text(record._id) === activeId);
  const feature = found ? locationFeature(found) : null;
  return feature ? { type: "FeatureCollection", features: [feature] } : EMPTY_COLLECTION;
}

export interface ClickTarget {
  entity: "company" | "location";
  id: string;
}

function present(value: unknown): string | null {
  const found = text(value);
  return found === null || found === "" || found === "null" ? null : found;
}

/**
 * What a click on a dot opens: the company the location belongs to, else the
 * location. The renderer may hand a missing company back as the text "null".
 */
export function clickTarget(properties: Record<string, unknown> | undefined): ClickTarget | null {
  if (!properties) return null;
  const company = present(properties.company_id);
  if (company !== null) return { entity: "company", id: company };
  const location = present(properties.doc_id);
  return location === null ? null : { entity: "location", id: location };
}

export function badgeText(loading: boolean, count: number): string {
  if (loading) return "Loading…";
  return `${String(count)} location${count === 1 ? "" : "s"}`;
}

/** The locations of an `api/getLocationsByBounds` answer; none when absent or malformed. */
export function readLocations(answer: unknown): LocationRecord[] {
  if (typeof answer !== "object" || answer === null) return [];
  const locations = (answer as { locations?: unknown }).locations;
  if (!Array.isArray(locations)) return [];
  return locations.filter(
    (entry): entry is LocationRecord => typeof entry === "object" && entry !== null,
  );
}
