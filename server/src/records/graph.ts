import type { EntityName } from "../db/entities";
import type { RecordStore, StoredRecord } from "../db/records";

/** One entry of a record's `document_graph`: a named group of related records. */
export interface GraphEntry {
  graph_key: string;
  graph_label: string;
  graph_entity: EntityName;
  graph_ids: string[];
}

/** Most ids one group of a record's graph names, as in its related lists. */
const GROUP_LIMIT = 100;

/** The display name of one record of each entity. */
export const ENTITY_SINGULAR: Record<EntityName, string> = {
  company: "Company",
  contact: "Contact",
  location: "Location",
  order: "Order",
  zone: "Zone",
  staff: "Staff",
  item: "Item",
};

function idOf(value: unknown): string[] {
  return typeof value === "string" && value !== "" ? [value] : [];
}

/** Ids of the `entity` records whose `field` names `id`, by title, without `except`. */
function referring(
  records: RecordStore,
  entity: EntityName,
  field: string,
  id: string,
  except?: string,
): string[] {
  return records
    .find(entity, {
      filters: [{ field, op: "eq", value: id }],
      sort: { field: "document_title", direction: 1 },
      limit: GROUP_LIMIT + 1,
    })
    .rows.map((row) => row._id)
    .filter((rowId) => rowId !== except)
    .slice(0, GROUP_LIMIT);
}

/** The staff ids of an order's crew rows, each once. */
function crewIds(order: StoredRecord): string[] {
  const rows = Array.isArray(order.order_crew) ? (order.order_crew as unknown[]) : [];
  const ids = rows.flatMap((row) =>
    typeof row === "object" && row !== null
      ? idOf((row as Record<string, unknown>).crew_staff_id)
      : [],
  );
  return [...new Set(ids)];
}

/**
 * The related records of `record` as graph entries, worked out from the
 * stored data each time (never stored). Groups without ids are left out; an
 * entity without a graph gives an empty list.
 */
export function documentGraph(
  records: RecordStore,
  entity: EntityName,
  record: StoredRecord,
): GraphEntry[] {
  const id = record._id;
  const group = (key: string, label: string, of: EntityName, ids: string[]): GraphEntry => ({
    graph_key: key,
    graph_label: label,
    graph_entity: of,
    graph_ids: ids,
  });
  let groups: GraphEntry[];
  switch (entity) {
    case "order": {
      const company = idOf(record.order_company);
      groups = [
        group("company", "Company", "company", company),
        group("contact", "Contact", "contact", idOf(record.order_contact)),
        group("location", "Site", "location", idOf(record.order_location)),
        group("crew", "Crew", "staff", crewIds(record)),
        group(
          "company_orders",
          "Other orders of the company",
          "order",
          company.length === 0 ? [] : referring(records, "order", "order_company", company[0]!, id),
        ),
      ];
      break;
    }
    case "company":
      groups = [
        group(
          "contacts",
          "Contacts",
          "contact",
          referring(records, "contact", "contact_company", id),
        ),
        group(
          "locations",
          "Locations",
          "location",
          referring(records, "location", "location_company", id),
        ),
        group("orders", "Orders", "order", referring(records, "order", "order_company", id)),
        group("zone", "Zone", "zone", idOf(record.company_zone)),
        group("account_manager", "Account manager", "staff", idOf(record.company_account_manager)),
      ];
      break;
    case "contact":
      groups = [
        group("company", "Company", "company", idOf(record.contact_company)),
        group("orders", "Orders", "order", referring(records, "order", "order_contact", id)),
      ];
      break;
    case "location":
      groups = [
        group("company", "Company", "company", idOf(record.location_company)),
        group("zone", "Zone", "zone", idOf(record.location_zone)),
        group("orders", "Orders", "order", referring(records, "order", "order_location", id)),
      ];
      break;
    case "zone":
      groups = [
        group("parent", "Parent zone", "zone", idOf(record.zone_parent)),
        group("children", "Zones under it", "zone", referring(records, "zone", "zone_parent", id)),
        group("staff", "Staff", "staff", referring(records, "staff", "staff_zone", id)),
        group(
          "companies",
          "Companies",
          "company",
          referring(records, "company", "company_zone", id),
        ),
      ];
      break;
    case "staff":
      groups = [
        group("zone", "Zone", "zone", idOf(record.staff_zone)),
        group("orders", "Orders", "order", referring(records, "order", "order_staff", id)),
      ];
      break;
    default:
      groups = [];
  }
  return groups.filter((entry) => entry.graph_ids.length > 0);
}
