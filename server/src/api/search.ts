import { isEntityName, type EntityName } from "../db/entities";
import type { JsonObject } from "../http/body";
import { HttpError } from "../http/errors";
import { requireString } from "../http/fields";
import type { Route } from "../http/routes";
import { presentRecord } from "../records/present";
import { PARENT_FIELDS } from "../search/entry";
import type { SearchQuery } from "../search/search";

/** Longest `q` a search takes. */
export const MAX_QUERY_LENGTH = 200;
/** Most tags one search may require. */
export const MAX_SEARCH_TAGS = 10;

/**
 * The search a request body asks for. Fails with 400 naming the field: `q`
 * missing, not text or over 200 characters; `entity` unknown; `parentId` not
 * text, without `entity` or for an entity without a parent field; `tags` not
 * a list of at most 10 texts.
 */
export function checkSearchQuery(body: JsonObject): SearchQuery {
  const q = body.q;
  if (q === undefined || q === null) throw HttpError.badRequest("Missing field: q");
  if (typeof q !== "string") throw HttpError.badRequest("Field q must be a string");
  if (q.length > MAX_QUERY_LENGTH) {
    throw HttpError.badRequest(`Field q must be at most ${MAX_QUERY_LENGTH} characters`);
  }

  let entity: EntityName | undefined;
  if (body.entity !== undefined && body.entity !== null && body.entity !== "") {
    if (typeof body.entity !== "string" || !isEntityName(body.entity)) {
      throw HttpError.badRequest(`Field entity names no entity: ${String(body.entity)}`);
    }
    entity = body.entity;
  }

  let parentId: string | undefined;
  if (body.parentId !== undefined && body.parentId !== null) {
    if (typeof body.parentId !== "string") {
      throw HttpError.badRequest("Field parentId must be a string");
    }
    if (entity === undefined) throw HttpError.badRequest("Field parentId needs the field entity");
    if (PARENT_FIELDS[entity] === undefined) {
      throw HttpError.badRequest(`Field parentId: ${entity} records have no parent`);
    }
    parentId = body.parentId;
  }

  let tags: string[] | undefined;
  if (body.tags !== undefined && body.tags !== null) {
    const value = body.tags;
    if (
      !Array.isArray(value) ||
      value.length > MAX_SEARCH_TAGS ||
      !value.every((tag) => typeof tag === "string")
    ) {
      throw HttpError.badRequest(`Field tags must be a list of at most ${MAX_SEARCH_TAGS} texts`);
    }
    tags = value as string[];
  }
  return { q, entity, parentId, tags };
}

const searchMaster: Route = {
  access: "signedIn",
  handle: ({ body, services }) => ({ hits: services.search(checkSearchQuery(body)) as never }),
};

const selectedDocument: Route = {
  access: "signedIn",
  handle: ({ body, services }) => {
    const id = requireString(body, "document_id");
    const model = requireString(body, "document_model");
    if (!isEntityName(model)) {
      throw HttpError.badRequest(`Field document_model names no entity: ${model}`);
    }
    const record = services.records.get(model, id);
    if (record === undefined || record.temp === true) {
      throw HttpError.notFound(`No ${model} record with id ${id}`);
    }
    return { doc: { ...presentRecord(services.records, model, record), document_entity: model } };
  },
};

/** The record search, and the record a chosen hit stands for (any saved record, never a `temp` one). */
export const searchRoutes: Record<string, Route> = {
  "api/searchMaster": searchMaster,
  "api/selectedDocument": selectedDocument,
};
