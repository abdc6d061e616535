import type { EntityName } from "../db/entities";
import type { RecordStore, StoredRecord } from "../db/records";
import { documentGraph } from "./graph";
import { absoluteImage, imageBase } from "./images";
import { revisionOf, SCHEMAS } from "./schema";

/** How a reference travels to clients: enough to show and open the record. */
export interface RefSummary {
  _id: string;
  document_title: string;
  document_number: string;
}

/** Fields kept in storage for the server's own use (user ids, the temp template) and never sent. */
const HIDDEN_FIELDS = ["temp_template", "created_by", "updated_by"] as const;

/** Most rows a related list carries; the lookup shows the rest. */
const RELATED_LIMIT = 100;

/** The summary of the `entity` record `id`, or undefined when there is none. */
export function refSummary(
  records: RecordStore,
  entity: EntityName,
  id: unknown,
): RefSummary | undefined {
  if (typeof id !== "string" || id === "") return undefined;
  const found = records.get(entity, id);
  if (found === undefined) return undefined;
  return summarise(found);
}

export function summarise(record: StoredRecord): RefSummary {
  return {
    _id: record._id,
    document_title: String(record.document_title ?? ""),
    document_number: String(record.document_number ?? ""),
  };
}

/**
 * A stored record as clients see it, with its `document_revision` (the base
 * version a save sends back): references replaced by their summaries
 * (a reference to a record that no longer exists keeps its id with an empty
 * title), missing lists as empty ones, and the server's private fields left out.
 */
export function presentRecord(
  records: RecordStore,
  entity: EntityName,
  record: StoredRecord,
): StoredRecord {
  const out: StoredRecord = { ...record, document_revision: revisionOf(record) };
  for (const name of HIDDEN_FIELDS) delete out[name];
  for (const [name, field] of Object.entries(SCHEMAS[entity].fields)) {
    // Lists the record never had show as empty, so their tabs have rows to draw.
    if (field.kind === "list" && !Array.isArray(record[name])) out[name] = [];
    if (field.kind !== "ref" || field.ref === undefined) continue;
    const value = record[name];
    if (typeof value !== "string" || value === "") continue;
    out[name] = refSummary(records, field.ref, value) ?? {
      _id: value,
      document_title: "",
      document_number: "",
    };
  }
  addDerived(records, entity, record, out);
  return out;
}

/** A crumb of a zone trail, as breadcrumbs show it. */
interface Crumb {
  _id: string;
  zone_title: string;
  document_number: string;
}

/** The zone `id` and its parents, outermost first (at most 10 deep, so a loop cannot hang). */
function zoneTrail(records: RecordStore, id: unknown): Crumb[] {
  const trail: Crumb[] = [];
  let next = id;
  while (typeof next === "string" && next !== "" && trail.length < 10) {
    const zone = records.get("zone", next);
    if (zone === undefined || trail.some((crumb) => crumb._id === zone._id)) break;
    trail.unshift({
      _id: zone._id,
      zone_title: String(zone.zone_title ?? ""),
      document_number: String(zone.document_number ?? ""),
    });
    next = zone.zone_parent;
  }
  return trail;
}

/**
 * The fields worked out from other records (`derived` of the schema): the
 * zone trails of companies and zones, an order's site as a read-only
 * location card, and site photos as absolute addresses.
 */
function addDerived(
  records: RecordStore,
  entity: EntityName,
  record: StoredRecord,
  out: StoredRecord,
): void {
  switch (entity) {
    case "company":
      out.company_zone_trail = zoneTrail(records, record.company_zone);
      break;
    case "zone":
      out.zone_trail = zoneTrail(records, record._id);
      break;
    case "location":
      if (Array.isArray(record.location_lots)) {
        out.location_lots = (record.location_lots as Record<string, unknown>[]).map((lot) =>
          withCurrentItem(records, lot),
        );
      }
      if (Array.isArray(record.location_photos)) {
        out.location_photos = (record.location_photos as unknown[]).map((address) =>
          typeof address === "string" ? absoluteImage(address, imageBase()) : address,
        );
      }
      break;
    case "order": {
      const site =
        typeof record.order_location === "string"
          ? records.get("location", record.order_location)
          : undefined;
      const address = (site?.location_address ?? {}) as Record<string, unknown>;
      out.order_site =
        site === undefined
          ? null
          : {
              _id: site._id,
              document_title: site.document_title,
              document_number: site.document_number,
              location_display_name: site.location_name,
              location_name: site.location_name,
              location_street: address.street ?? "",
              location_city: address.city ?? "",
              location_state: address.state ?? "",
              location_zipcode: address.postal_code ?? "",
              location_country: address.country === "US" ? "USA" : (address.country ?? ""),
            };
      break;
    }
  }
}

/**
 * A lot with its item summary as the item reads now (a lot keeps a copy of
 * it, so it can be shown and dragged without a request; a renamed or
 * repriced item must not show its old name or price). A lot whose item is
 * gone keeps its copy.
 */
function withCurrentItem(
  records: RecordStore,
  lot: Record<string, unknown>,
): Record<string, unknown> {
  const held = lot.lot_item as { _id?: unknown } | null | undefined;
  if (typeof held !== "object" || held === null || typeof held._id !== "string") return lot;
  const item = records.get("item", held._id);
  if (item === undefined) return lot;
  return {
    ...lot,
    lot_item: {
      _id: item._id,
      entity: "item",
      document_title: String(item.document_title ?? ""),
      document_number: String(item.document_number ?? ""),
      item_memo: String(item.item_memo ?? ""),
      item_sku: String(item.item_sku ?? ""),
      item_unit: String(item.item_unit ?? ""),
      item_unit_price: item.item_unit_price ?? null,
    },
  };
}

/**
 * `presentRecord` plus the entity's related lists and its `document_graph`,
 * as a document window shows it.
 */
export function presentDocument(
  records: RecordStore,
  entity: EntityName,
  record: StoredRecord,
): StoredRecord {
  const out = presentRecord(records, entity, record);
  // A window tells a never-saved record by this flag; a saved one says so outright.
  out.temp = record.temp === true;
  for (const [name, rel] of Object.entries(SCHEMAS[entity].related ?? {})) {
    const page = records.find(rel.entity, {
      filters: [{ field: rel.field, op: "eq", value: record._id }],
      sort: { field: "document_title", direction: 1 },
      limit: RELATED_LIMIT,
    });
    out[name] = page.rows.map((row) => presentRecord(records, rel.entity, row));
  }
  if (entity !== "item") out.document_graph = documentGraph(records, entity, record);
  return out;
}
