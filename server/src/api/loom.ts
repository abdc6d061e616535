import { HttpError } from "../http/errors";
import type { Route } from "../http/routes";
import type { LoomStore } from "../loom/store";
import { ADMIN_ONLY_MESSAGE } from "./system";

function adminOnly(role: string): void {
  if (role !== "admin") throw HttpError.badRequest(ADMIN_ONLY_MESSAGE);
}

/** An item id sent as `name`: text, or absent when `optional`. */
function idField(value: unknown, name: string, optional: boolean): string | undefined {
  if (value === undefined || value === null || value === "") {
    if (optional) return undefined;
    throw HttpError.badRequest(`Missing field: ${name}`);
  }
  if (typeof value !== "string") throw HttpError.badRequest(`Field ${name} must be a string`);
  return value;
}

/**
 * The loom endpoints, for administrators only:
 * `api/loomChildrenFetch` `{ parentId? }` answers `items`, the items directly
 * under that item (the top level without one); `api/loomFetchOne` `{ id }`
 * answers `item`. An unknown id is a 404.
 */
export function loomRoutes(loom: LoomStore): Record<string, Route> {
  return {
    "api/loomChildrenFetch": {
      access: "signedIn",
      handle: ({ body, session }) => {
        adminOnly(session.user.role);
        const parentId = idField(body.parentId, "parentId", true);
        if (parentId !== undefined && loom.get(parentId) === undefined) {
          throw HttpError.notFound(`No loom item with id ${parentId}`);
        }
        return { items: loom.children(parentId ?? null) };
      },
    },
    "api/loomFetchOne": {
      access: "signedIn",
      handle: ({ body, session }) => {
        adminOnly(session.user.role);
        const id = idField(body.id, "id", false)!;
        const item = loom.get(id);
        if (item === undefined) throw HttpError.notFound(`No loom item with id ${id}`);
        return { item };
      },
    },
  };
}
