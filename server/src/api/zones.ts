import type { StoredRecord } from "../db/records";
import { MAX_PAGE_SIZE } from "../db/records";
import { HttpError } from "../http/errors";
import type { Route, Services } from "../http/routes";

/** Fields of a zone that the zone tree shows or is arranged by. */
const TREE_FIELDS = ["zone_title", "zone_code", "zone_parent", "inactive"] as const;

/** The parent id of a zone, or "" for a top-level zone. */
function parentOf(zone: StoredRecord): string {
  return typeof zone.zone_parent === "string" ? zone.zone_parent : "";
}

/** Every saved zone that is not removed. */
function activeZones(services: Services): StoredRecord[] {
  const zones: StoredRecord[] = [];
  for (let offset = 0; ; offset += MAX_PAGE_SIZE) {
    const page = services.records.find("zone", {
      sort: { field: "zone_code", direction: 1 },
      limit: MAX_PAGE_SIZE,
      offset,
    });
    zones.push(...page.rows);
    if (page.rows.length < MAX_PAGE_SIZE) break;
  }
  return zones.filter((zone) => zone.inactive !== true);
}

/**
 * `api/initZones`: `{}` answers the top-level zones, `{ zone_parent_id }` the
 * zones directly under that zone (404 when it is no zone); each as `_id`,
 * `zone_title`, `zone_code`, by code, removed zones left out.
 */
const initZones: Route = {
  access: "signedIn",
  handle: ({ body, services }) => {
    const raw = body.zone_parent_id;
    let parent = "";
    if (raw !== undefined && raw !== null && raw !== "") {
      if (typeof raw !== "string")
        throw HttpError.badRequest("Field zone_parent_id must be a string");
      const zone = services.records.get("zone", raw);
      if (zone === undefined || zone.temp === true)
        throw HttpError.notFound(`No zone with id ${raw}`);
      parent = raw;
    }
    return {
      zones: activeZones(services)
        .filter((zone) => parentOf(zone) === parent)
        .map((zone) => ({
          _id: zone._id,
          zone_title: String(zone.zone_title ?? ""),
          zone_code: String(zone.zone_code ?? ""),
        })),
    };
  },
};

/**
 * Whether a save of a zone changes the zone tree: its first save, or a change
 * of its title, code, parent or removal.
 */
export function changesZoneTree(before: StoredRecord, after: StoredRecord): boolean {
  if (before.temp === true) return true;
  return TREE_FIELDS.some(
    (field) => JSON.stringify(before[field] ?? null) !== JSON.stringify(after[field] ?? null),
  );
}

/** Tells every signed-in client, the saver's own included, to reload its zone tree. */
export function announceZoneTree(services: Services): void {
  services.realtime.emitToAll("emitUserUpdate", {
    action: { label: "executeFunction", functionName: "initZones" },
  });
}

export const zoneRoutes: Record<string, Route> = { "api/initZones": initZones };
