import type { Session } from "../auth/tokens";
import { QueryError } from "../db/records";
import type { JsonObject } from "../http/body";
import { HttpError } from "../http/errors";
import { optionalNumber, PAGE_RULE, requireString } from "../http/fields";
import type { Route, Services } from "../http/routes";
import {
  LOOKUP_PAGE_SIZE,
  LOOKUPS,
  inMenu,
  menuFor,
  tableFilters,
  tableSortings,
} from "../lookups/config";
import { filterQuery, normaliseFilter } from "../lookups/filters";
import { lookupDoc, type Lookup } from "../lookups/store";
import { presentRecord } from "../records/present";

/** The `lookup` field of a body: an object, or an empty one when absent or null. */
function lookupField(body: JsonObject): Record<string, unknown> {
  const value = body.lookup;
  if (value === undefined || value === null) return {};
  if (typeof value !== "object" || Array.isArray(value)) {
    throw HttpError.badRequest("Field lookup must be an object");
  }
  return value as Record<string, unknown>;
}

function defaultStyle(lookup: { entity: keyof typeof LOOKUPS }): string {
  return LOOKUPS[lookup.entity].viewTypes[0]?.vantle_view_style ?? "table_view";
}

/**
 * The stored lookup a request means: by `_id` when it has one (it must be the
 * caller's), else the caller's lookup of `lookup_entity` in `lookup_section`
 * (which must be in the caller's menu), else the caller's last lookup, else
 * the default entity of the menu's default section.
 */
export function resolveLookup(
  services: Services,
  session: Session,
  sent: Record<string, unknown>,
): Lookup {
  const { user } = session;
  const now = services.now().toISOString();
  if (sent._id !== undefined && sent._id !== null && sent._id !== "") {
    if (typeof sent._id !== "string") throw HttpError.badRequest("Field lookup._id must be text");
    const found = services.lookups.get(user.id, sent._id);
    if (found === undefined) throw HttpError.notFound(`Unknown lookup: ${sent._id}`);
    return found;
  }
  const entity = sent.lookup_entity;
  if (entity !== undefined && entity !== null && entity !== "") {
    const section = sent.lookup_section;
    if (typeof entity !== "string" || typeof section !== "string") {
      throw HttpError.badRequest("A lookup needs lookup_section and lookup_entity as text");
    }
    if (!inMenu(user.role, section, entity)) {
      throw HttpError.notFound(`No lookup of ${entity} in menu section ${section}`);
    }
    return services.lookups.open(user.id, section, entity, defaultStyle({ entity }), now);
  }
  const last = services.lookups.last(user.id);
  if (last !== undefined && inMenu(user.role, last.section, last.entity)) return last;
  const menu = menuFor(user.role);
  const section = menu.menu_configs.find((s) => s.menu_section === menu.menu_default_section)!;
  const fallback = section.menu_section_default_entity!;
  return services.lookups.open(
    user.id,
    section.menu_section,
    fallback,
    defaultStyle({ entity: fallback }),
    now,
  );
}

function pageCount(total: number): number {
  return Math.ceil(total / LOOKUP_PAGE_SIZE);
}

const getLookup: Route = {
  access: "signedIn",
  handle: ({ body, session, services }) => {
    let lookup = resolveLookup(services, session, lookupField(body));
    const query = filterQuery(lookup.entity, lookup.filter);
    const run = (page: number) =>
      services.records.find(lookup.entity, {
        ...query,
        limit: LOOKUP_PAGE_SIZE,
        offset: page * LOOKUP_PAGE_SIZE,
      });
    let found = run(lookup.page);
    const pages = pageCount(found.total);
    // Records may have gone since the page was chosen: show the last page there is.
    if (lookup.page > 0 && lookup.page >= pages) {
      lookup = services.lookups.update(
        lookup,
        { page: Math.max(0, pages - 1) },
        services.now().toISOString(),
      );
      found = run(lookup.page);
    }
    services.lookups.setLast(session.user.id, lookup.id);

    const config = LOOKUPS[lookup.entity];
    return {
      lookupDoc: lookupDoc(lookup),
      filterDoc: lookup.filter,
      tableColumns: config.columns,
      tableFilters: tableFilters(lookup.entity),
      tableSortings: tableSortings(lookup.entity),
      tableReports: config.reports,
      vantleViewTypes: config.viewTypes,
      results: {
        hits: found.rows.map((row) => presentRecord(services.records, lookup.entity, row)),
        hits_pages: pages,
        hits_count: found.total,
      },
    };
  },
};

/** The caller's stored lookup named by the body's `lookup._id`. */
function ownLookup(services: Services, session: Session, sent: Record<string, unknown>): Lookup {
  if (typeof sent._id !== "string" || sent._id === "") {
    throw HttpError.badRequest("Missing field: lookup._id");
  }
  const found = services.lookups.get(session.user.id, sent._id);
  if (found === undefined) throw HttpError.notFound(`Unknown lookup: ${sent._id}`);
  return found;
}

const pageLookup: Route = {
  access: "signedIn",
  handle: ({ body, session, services }) => {
    const sent = lookupField(body);
    const lookup = ownLookup(services, session, sent);
    const wanted = optionalNumber(sent.lookup_page, "lookup.lookup_page", PAGE_RULE, 0);
    const total = services.records.find(lookup.entity, {
      ...filterQuery(lookup.entity, lookup.filter),
      limit: 1,
    }).total;
    const page = Math.min(wanted, Math.max(0, pageCount(total) - 1));
    const updated = services.lookups.update(lookup, { page }, services.now().toISOString());
    return { lookupDoc: lookupDoc(updated) };
  },
};

function sameFilter(a: Record<string, unknown>, b: Record<string, unknown>): boolean {
  const canonical = (doc: Record<string, unknown>) =>
    JSON.stringify(
      Object.keys(doc)
        .sort()
        .map((key) => [key, doc[key]]),
    );
  return canonical(a) === canonical(b);
}

const updateLookup: Route = {
  access: "signedIn",
  handle: ({ body, session, services }) => {
    const lookup = ownLookup(services, session, lookupField(body));
    const clear = body.clear ?? false;
    if (typeof clear !== "boolean") throw HttpError.badRequest("Field clear must be true or false");
    const sentFilter = body.filter ?? {};
    if (typeof sentFilter !== "object" || sentFilter === null || Array.isArray(sentFilter)) {
      throw HttpError.badRequest("Field filter must be an object");
    }
    const filter = clear
      ? {}
      : normaliseFilter(services.records, lookup.entity, sentFilter as Record<string, unknown>);
    if (sameFilter(filter, lookup.filter)) {
      return { lookupDoc: lookupDoc(lookup), no_changes: true };
    }
    // A new filter starts at the first page.
    const updated = services.lookups.update(
      lookup,
      { filter, page: 0 },
      services.now().toISOString(),
    );
    return { lookupDoc: lookupDoc(updated), no_changes: false };
  },
};

const setLookupViewStyle: Route = {
  access: "signedIn",
  handle: ({ body, session, services }) => {
    const id = requireString(body, "lookup_id");
    const style = requireString(body, "view_style");
    const lookup = services.lookups.get(session.user.id, id);
    if (lookup === undefined) throw HttpError.notFound(`Unknown lookup: ${id}`);
    if (!LOOKUPS[lookup.entity].viewTypes.some((v) => v.vantle_view_style === style)) {
      throw new QueryError(`View style ${style} is not offered for ${lookup.entity}`);
    }
    const updated = services.lookups.update(
      lookup,
      { viewStyle: style },
      services.now().toISOString(),
    );
    return { lookupDoc: lookupDoc(updated) };
  },
};

export const lookupRoutes: Record<string, Route> = {
  "api/getLookup": getLookup,
  "api/pageLookup": pageLookup,
  "api/updateLookup": updateLookup,
  "api/setLookupViewStyle": setLookupViewStyle,
};
