import type { EntityName } from "../db/entities";
import type { StoredRecord } from "../db/records";

/** Reads the title of the `entity` record `id` ("" when there is none). */
export type RefTitle = (entity: EntityName, id: unknown) => string;

/** What the search index holds of one record. */
export interface SearchEntry {
  title: string;
  number: string;
  subTitle: string;
  description: string;
  tags: string[];
  notes: string;
  /** The record its `parentId` scope goes by (company, parent zone, zone), or "". */
  parent: string;
}

/** The field that names a record's parent, per entity; absent for entities without one. */
export const PARENT_FIELDS: Partial<Record<EntityName, string>> = {
  contact: "contact_company",
  location: "location_company",
  order: "order_company",
  zone: "zone_parent",
  staff: "staff_zone",
};

/**
 * Which records a title change reaches: their sub titles or descriptions
 * name the changed record (an order names its company, a staff member their
 * zone), so their entries are written again in the same transaction.
 */
export const ENTRY_DEPENDENTS: Partial<
  Record<EntityName, { entity: EntityName; field: string }[]>
> = {
  company: [
    { entity: "order", field: "order_company" },
    { entity: "contact", field: "contact_company" },
  ],
  zone: [
    { entity: "zone", field: "zone_parent" },
    { entity: "staff", field: "staff_zone" },
  ],
};

/** Only saved, active records are searchable: never `temp`, never `inactive`. */
export function isSearchable(record: StoredRecord): boolean {
  return record.temp !== true && record.inactive !== true;
}

const text = (value: unknown): string =>
  typeof value === "string" ? value : typeof value === "number" ? String(value) : "";

/** Non-empty parts joined with `separator`. */
const join = (separator: string, ...parts: unknown[]): string =>
  parts
    .map(text)
    .filter((part) => part.trim() !== "")
    .join(separator);

const STATUS_LABELS: Record<string, string> = {
  on_hold: "on hold",
  in_progress: "in progress",
};
const status = (value: unknown): string => {
  const raw = text(value);
  return STATUS_LABELS[raw] ?? raw;
};

const MONEY = new Intl.NumberFormat("en-US", {
  minimumFractionDigits: 2,
  maximumFractionDigits: 2,
});
const DAY = new Intl.DateTimeFormat("en-US", {
  month: "short",
  day: "numeric",
  year: "numeric",
  timeZone: "America/Chicago",
});

const money = (value: unknown): string =>
  typeof value === "number" && Number.isFinite(value) ? `$${MONEY.format(value)}` : "";

/** A date as "Mar 5, 2026", read in the organisation's zone. */
const day = (value: unknown): string => {
  const ms = typeof value === "string" ? Date.parse(value) : NaN;
  if (Number.isNaN(ms)) return "";
  return DAY.format(new Date(ms));
};

/** The text the index keeps of `record` (an `entity`). */
export function searchEntry(
  entity: EntityName,
  record: StoredRecord,
  refTitle: RefTitle,
): SearchEntry {
  const r = record;
  let subTitle = "";
  let description = "";
  switch (entity) {
    case "company": {
      const city = text((r.company_address as { city?: unknown } | undefined)?.city);
      subTitle = text(r.company_industry);
      description = join(" · ", city || refTitle("zone", r.company_zone), status(r.company_status));
      break;
    }
    case "contact":
      subTitle = join(", ", r.contact_title, refTitle("company", r.contact_company));
      description = join(" · ", r.contact_email, r.contact_phone);
      break;
    case "order":
      subTitle = refTitle("company", r.order_company);
      description = join(
        " · ",
        status(r.order_status),
        money(r.order_total),
        day(r.order_due_date) && `due ${day(r.order_due_date)}`,
      );
      break;
    case "location": {
      const address = (r.location_address ?? {}) as Record<string, unknown>;
      subTitle = text(address.street);
      description = join(", ", address.city, address.state);
      break;
    }
    case "zone":
      subTitle = text(r.zone_code);
      description = refTitle("zone", r.zone_parent);
      break;
    case "staff":
      subTitle = text(r.staff_position);
      description = refTitle("zone", r.staff_zone);
      break;
    case "item":
      subTitle = text(r.item_sku);
      description = join(
        " · ",
        r.item_category === "hvac" ? "HVAC" : text(r.item_category),
        money(r.item_unit_price) && `${money(r.item_unit_price)} / ${text(r.item_unit) || "each"}`,
      );
      break;
  }
  const parentField = PARENT_FIELDS[entity];
  const parent = parentField === undefined ? "" : text(r[parentField]);
  return {
    title: text(r.document_title),
    number: text(r.document_number),
    subTitle,
    description,
    tags: Array.isArray(r.document_tags)
      ? r.document_tags.filter((t): t is string => typeof t === "string")
      : [],
    notes: text(r[`${entity}_notes`]),
    parent,
  };
}
