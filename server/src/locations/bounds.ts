import { HttpError } from "../http/errors";

/** A box on the map as the client sends it: south-west and north-east corners. */
export interface Bounds {
  west: number;
  south: number;
  east: number;
  north: number;
}

/** A closed range of longitudes, -180 to 180. */
export type LonRange = readonly [number, number];

/** A longitude brought into -180 to 180; values already inside stay as they are. */
export function wrapLongitude(lon: number): number {
  if (lon >= -180 && lon <= 180) return lon;
  return ((((lon + 180) % 360) + 360) % 360) - 180;
}

function corner(value: unknown, name: string): [number, number] {
  if (
    !Array.isArray(value) ||
    value.length !== 2 ||
    !value.every((n) => typeof n === "number" && Number.isFinite(n))
  ) {
    throw HttpError.badRequest(`Field ${name} must be two finite numbers: longitude, latitude`);
  }
  const [lon, lat] = value as [number, number];
  if (lat < -90 || lat > 90) {
    throw HttpError.badRequest(`Field ${name} has a latitude outside -90 to 90`);
  }
  return [lon, lat];
}

/**
 * The `bounds` of a request, checked.
 * Fails with 400 naming the field: `bounds` not an object, `sw` or `ne` not
 * two finite numbers, a latitude outside -90 to 90, south above north.
 */
export function parseBounds(value: unknown): Bounds {
  if (typeof value !== "object" || value === null || Array.isArray(value)) {
    throw HttpError.badRequest("Field bounds must be an object with sw and ne");
  }
  const box = value as Record<string, unknown>;
  const [west, south] = corner(box.sw, "sw");
  const [east, north] = corner(box.ne, "ne");
  if (south > north) throw HttpError.badRequest("Field sw has a latitude above that of ne");
  return { west, south, east, north };
}

/**
 * The longitude ranges a box covers, edges included. A box 360 degrees wide
 * or more covers every longitude; after wrapping, a west east of the east
 * crosses the antimeridian and covers both sides. -180 and 180 are the same
 * meridian, so a range ending on one also takes points stored on the other.
 */
export function longitudeRanges(bounds: Bounds): LonRange[] {
  if (bounds.east - bounds.west >= 360) return [[-180, 180]];
  const west = wrapLongitude(bounds.west);
  const east = wrapLongitude(bounds.east);
  const ranges: LonRange[] =
    west <= east
      ? [[west, east]]
      : [
          [west, 180],
          [-180, east],
        ];
  if (ranges.some(([, hi]) => hi === 180)) ranges.push([-180, -180]);
  if (ranges.some(([lo]) => lo === -180)) ranges.push([180, 180]);
  return ranges;
}
