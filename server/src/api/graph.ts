import { isEntityName, type EntityName } from "../db/entities";
import { HttpError } from "../http/errors";
import type { Route } from "../http/routes";
import { ENTITY_SINGULAR } from "../records/graph";

/** Most entries one graph may carry. */
export const MAX_GRAPH_ENTRIES = 50;
/** Most ids all entries of one graph may name together. */
export const MAX_GRAPH_IDS = 1000;

interface CheckedEntry {
  key: string;
  label: string;
  entity: EntityName;
  ids: string[];
}

/** The entries of `graph`, checked; fails with 400 naming the entry at fault. */
function checkGraph(graph: unknown): CheckedEntry[] {
  if (!Array.isArray(graph)) throw HttpError.badRequest("Field graph must be a list");
  if (graph.length > MAX_GRAPH_ENTRIES) {
    throw HttpError.badRequest(`Field graph holds at most ${MAX_GRAPH_ENTRIES} entries`);
  }
  let total = 0;
  return graph.map((entry: unknown, index) => {
    const name = `graph[${index}]`;
    if (typeof entry !== "object" || entry === null || Array.isArray(entry)) {
      throw HttpError.badRequest(`${name} must be an object`);
    }
    const {
      graph_key: key,
      graph_label: label,
      graph_entity: entity,
      graph_ids: ids,
    } = entry as Record<string, unknown>;
    if (typeof entity !== "string" || !isEntityName(entity)) {
      throw HttpError.badRequest(`${name}.graph_entity is not a known entity`);
    }
    if (!Array.isArray(ids) || !ids.every((id) => typeof id === "string")) {
      throw HttpError.badRequest(`${name}.graph_ids must be a list of texts`);
    }
    total += ids.length;
    if (total > MAX_GRAPH_IDS) {
      throw HttpError.badRequest(`Field graph names more than ${MAX_GRAPH_IDS} ids (at ${name})`);
    }
    const groupKey = typeof key === "string" && key !== "" ? key : String(index);
    return {
      key: groupKey,
      label: typeof label === "string" && label !== "" ? label : groupKey,
      entity,
      ids: ids as string[],
    };
  });
}

/**
 * `api/buildGraph` {graph}: the groups of a record's `document_graph` with
 * the records they name, in entry order. Ids of records that do not exist,
 * were never saved or are removed are left out, and so are groups left empty.
 */
const buildGraph: Route = {
  access: "signedIn",
  handle: ({ body, services }) => {
    const entries = checkGraph(body.graph);
    const groups = entries.map(({ key, label, entity, ids }) => {
      const seen = new Set<string>();
      const rows = ids.flatMap((id) => {
        if (seen.has(id)) return [];
        seen.add(id);
        const record = services.records.get(entity, id);
        if (record === undefined || record.temp === true || record.inactive === true) return [];
        return [
          {
            entity,
            id,
            entity_label: ENTITY_SINGULAR[entity],
            document_title: String(record.document_title ?? ""),
          },
        ];
      });
      return { key, label, rows };
    });
    return { graph_groups: groups.filter((group) => group.rows.length > 0) };
  },
};

export const graphRoutes: Record<string, Route> = { "api/buildGraph": buildGraph };
