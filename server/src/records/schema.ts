import type { EntityName } from "../db/entities";
import type { StoredRecord } from "../db/records";

/**
 * What a save may write, per entity. Fields not listed here are refused, so a
 * typo in a layout or a client bug cannot fill records with stray keys.
 *
 * - `text`, `number`, `boolean`, `date` (ISO text): plain values, null clears;
 * - `ref`: a reference to a record of `ref`; stored as its id, sent to clients
 *   as `{ _id, document_title, document_number }` (what an autocomplete holds);
 * - `object`: a plain object (an address);
 * - `point`: a GeoJSON point;
 * - `list`: a list of row objects, each given an `_id` when it has none;
 * - `texts`: a list of texts (tags, a multiple select's values), compared and
 *   merged as one value.
 */
export type EditKind =
  "text" | "number" | "boolean" | "date" | "ref" | "object" | "point" | "list" | "texts";

export interface EditField {
  readonly kind: EditKind;
  readonly required?: boolean;
  /** Entity a `ref` points at. */
  readonly ref?: EntityName;
  /** For `text` and `texts`: the only values accepted (a select's options). */
  readonly options?: readonly string[];
}

export interface EntitySchema {
  readonly fields: Readonly<Record<string, EditField>>;
  /** Prefix of new document numbers, followed by a running number. */
  readonly numberPrefix: string;
  /** Entity-specific fields the server owns (kept as stored on save). */
  readonly owned?: readonly string[];
  /** Fields a save accepts but the server computes (never merged between saves). */
  readonly computed?: readonly string[];
  /** Per list, the row fields the server computes. */
  readonly rowComputed?: Readonly<Record<string, readonly string[]>>;
  /**
   * Lists of related records that the server adds when it answers a record
   * (the contacts of a company); they are never stored, and a save ignores them.
   */
  readonly related?: Readonly<Record<string, { entity: EntityName; field: string }>>;
  /**
   * Fields the server works out for every answer from other records (a
   * zone trail, an order's site); never stored, and a save ignores them.
   */
  readonly derived?: readonly string[];
  /** The record's title, from its (stored) fields and the titles of its references. */
  title(record: StoredRecord, refTitle: (entity: EntityName, id: unknown) => string): string;
  /** Fields a new record starts with, before the caller's template. */
  defaults(now: Date): Record<string, unknown>;
}

/** Fields the server owns: sent back as stored, whatever a save carries. */
export const SERVER_FIELDS: ReadonlySet<string> = new Set([
  "_id",
  "document_title",
  "document_number",
  "created_at",
  "updated_at",
  "created_by",
  "updated_by",
  "temp",
  "document_revision",
  // Worked out from the related records on every fetch (records/graph.ts).
  "document_graph",
  // Kept by the server from a record's tasks, files and flags, and pushed to
  // open windows; a save carrying them back leaves them as they are.
  "document_next_reminder_date",
  "document_next_reminder_staff",
  "file_docs",
  "flag_docs",
]);

/**
 * The revision of a stored record: 0 until its first stored change, one more
 * with each. Records kept before revisions were counted have none: 0.
 */
export function revisionOf(record: StoredRecord): number {
  const revision = record.document_revision;
  return typeof revision === "number" && Number.isInteger(revision) ? revision : 0;
}

export const COMPANY_STATUSES = ["active", "prospect", "on_hold", "closed"] as const;
export const ORDER_STATUSES = [
  "draft",
  "confirmed",
  "scheduled",
  "in_progress",
  "completed",
  "invoiced",
  "cancelled",
] as const;
export const STAFF_ROLES = ["admin", "manager", "staff"] as const;
export const CONTACT_TAGS = ["billing", "site", "decision-maker", "technical"] as const;
export const ORDER_TAGS = ["hvac", "plumbing", "electrical", "emergency"] as const;
export const COMPANY_SERVICES = [
  "hvac",
  "plumbing",
  "electrical",
  "roofing",
  "landscaping",
  "cleaning",
  "security",
] as const;
export const STAFF_SHIFTS = ["day", "evening", "night", "on_call"] as const;
export const ITEM_CATEGORIES = [
  "hvac",
  "plumbing",
  "electrical",
  "roofing",
  "landscaping",
  "safety",
  "fasteners",
  "tools",
] as const;
export const ITEM_TAGS = ["stocked", "special-order", "seasonal", "hazmat"] as const;
/** Kinds of location: a customer's site, or one of the organisation's own warehouses. */
export const LOCATION_KINDS = ["site", "warehouse", "service_site"] as const;
export const LOT_STATUSES = ["ok", "low", "out"] as const;
/** A lot with fewer units than this (and more than none) is running low. */
export const LOW_STOCK_UNITS = 10;

const COMMON: Record<string, EditField> = {
  inactive: { kind: "boolean" },
  document_flagged: { kind: "boolean" },
};

const text = (required = false): EditField => ({ kind: "text", required });

function joinName(first: unknown, last: unknown): string {
  return [first, last].filter((part) => typeof part === "string" && part.trim() !== "").join(" ");
}

export const SCHEMAS: Readonly<Record<EntityName, EntitySchema>> = {
  company: {
    numberPrefix: "C-",
    fields: {
      ...COMMON,
      company_name: text(true),
      company_industry: text(),
      company_status: { kind: "text", options: COMPANY_STATUSES },
      company_phone: text(),
      company_email: text(),
      company_website: text(),
      company_notes: text(),
      company_services: { kind: "texts", options: COMPANY_SERVICES },
      company_zone: { kind: "ref", ref: "zone" },
      company_account_manager: { kind: "ref", ref: "staff" },
    },
    related: {
      company_contacts: { entity: "contact", field: "contact_company" },
      company_locations: { entity: "location", field: "location_company" },
      company_orders: { entity: "order", field: "order_company" },
    },
    derived: ["company_zone_trail"],
    title: (r) => String(r.company_name ?? ""),
    defaults: () => ({ company_status: "prospect" }),
  },
  contact: {
    numberPrefix: "P-",
    fields: {
      ...COMMON,
      contact_first_name: text(true),
      contact_last_name: text(true),
      contact_title: text(),
      contact_email: text(),
      contact_phone: text(),
      contact_notes: text(),
      document_tags: { kind: "texts", options: CONTACT_TAGS },
      contact_next_contact: { kind: "date" },
      contact_company: { kind: "ref", ref: "company" },
    },
    related: { contact_orders: { entity: "order", field: "order_contact" } },
    title: (r) => joinName(r.contact_first_name, r.contact_last_name),
    defaults: () => ({}),
  },
  location: {
    numberPrefix: "L-",
    fields: {
      ...COMMON,
      location_name: text(true),
      location_company: { kind: "ref", ref: "company" },
      location_zone: { kind: "ref", ref: "zone" },
      location_address: { kind: "object" },
      location_loc: { kind: "point" },
      location_notes: text(),
      location_photos: { kind: "texts" },
      location_kind: { kind: "text", options: LOCATION_KINDS },
      location_lots: { kind: "list" },
    },
    related: { location_orders: { entity: "order", field: "order_location" } },
    rowComputed: { location_lots: ["lot_status"] },
    title: (r) => String(r.location_name ?? ""),
    defaults: () => ({ location_kind: "site", location_address: { state: "TN", country: "US" } }),
  },
  order: {
    numberPrefix: "SO-",
    fields: {
      ...COMMON,
      order_company: { kind: "ref", ref: "company", required: true },
      order_contact: { kind: "ref", ref: "contact" },
      order_location: { kind: "ref", ref: "location" },
      order_staff: { kind: "ref", ref: "staff" },
      order_status: { kind: "text", options: ORDER_STATUSES },
      order_date: { kind: "date" },
      order_due_date: { kind: "date" },
      order_lines: { kind: "list" },
      order_crew: { kind: "list" },
      order_related: { kind: "list" },
      order_notes: text(),
      order_billing_contact: { kind: "ref", ref: "contact" },
      document_tags: { kind: "texts", options: ORDER_TAGS },
      // Kept in step with the lines by the server; accepted so a client's
      // calculated total does not make a save fail.
      order_total: { kind: "number" },
    },
    owned: ["order_number"],
    derived: ["order_site"],
    computed: ["order_total"],
    rowComputed: { order_lines: ["line_amount"] },
    title: (r, refTitle) =>
      [r.document_number, refTitle("company", r.order_company)]
        .filter((part) => typeof part === "string" && part !== "")
        .join(" "),
    defaults: (now) => ({
      order_status: "draft",
      order_date: now.toISOString(),
      order_lines: [],
      order_crew: [],
      order_related: [],
      order_total: 0,
    }),
  },
  zone: {
    numberPrefix: "Z-",
    fields: {
      ...COMMON,
      zone_title: text(true),
      zone_code: text(),
      zone_parent: { kind: "ref", ref: "zone" },
    },
    related: {
      zone_children: { entity: "zone", field: "zone_parent" },
      zone_staff: { entity: "staff", field: "staff_zone" },
    },
    derived: ["zone_trail"],
    title: (r) => String(r.zone_title ?? ""),
    defaults: () => ({}),
  },
  staff: {
    numberPrefix: "S-",
    fields: {
      ...COMMON,
      staff_first_name: text(true),
      staff_last_name: text(true),
      staff_email: text(),
      staff_phone: text(),
      staff_role: { kind: "text", options: STAFF_ROLES },
      staff_position: text(),
      staff_zone: { kind: "ref", ref: "zone" },
      staff_active: { kind: "boolean" },
      staff_shift: { kind: "text", options: STAFF_SHIFTS },
    },
    owned: ["staff_user"],
    related: { staff_orders: { entity: "order", field: "order_staff" } },
    title: (r) => joinName(r.staff_first_name, r.staff_last_name),
    defaults: () => ({ staff_role: "staff", staff_active: true }),
  },
  item: {
    numberPrefix: "IT-",
    fields: {
      ...COMMON,
      item_memo: text(true),
      item_sku: text(true),
      item_unit: text(),
      item_unit_price: { kind: "number" },
      item_category: { kind: "text", options: ITEM_CATEGORIES },
      document_tags: { kind: "texts", options: ITEM_TAGS },
    },
    title: (r) => String(r.item_memo ?? ""),
    defaults: () => ({ item_unit: "each", item_unit_price: 0 }),
  },
};
