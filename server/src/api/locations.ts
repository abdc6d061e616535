import type { Route } from "../http/routes";
import { parseBounds } from "../locations/bounds";
import type { LocationIndex } from "../locations/locationIndex";

/**
 * `api/getLocationsByBounds` `{ bounds: { sw: [west, south], ne: [east, north] } }`:
 * `{ locations }`, the saved, active locations in the box, through the
 * location index.
 */
export function locationRoutes(index: LocationIndex): Record<string, Route> {
  return {
    "api/getLocationsByBounds": {
      access: "signedIn",
      handle: ({ body }) => ({
        locations: index.within(parseBounds(body.bounds)),
      }),
    },
  };
}
