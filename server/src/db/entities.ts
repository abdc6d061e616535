/**
 * The entities the demo server keeps, with the record fields that queries may
 * filter and sort on. A field not listed here can still be stored in a record;
 * it just cannot be used in a query, which keeps every query's field names out
 * of reach of request data.
 */
export type FieldKind = "text" | "number" | "date" | "boolean" | "id";

export interface EntityDefinition {
  /** Label shown to users (the configuration's `entityMap` is built from it). */
  readonly label: string;
  /** Queryable fields: a record key, or a dotted path into nested objects. */
  readonly fields: Readonly<Record<string, FieldKind>>;
}

const COMMON: Readonly<Record<string, FieldKind>> = {
  _id: "id",
  document_title: "text",
  document_number: "text",
  inactive: "boolean",
  created_at: "date",
  updated_at: "date",
};

export const ENTITIES = {
  company: {
    label: "Companies",
    fields: {
      ...COMMON,
      company_name: "text",
      company_industry: "text",
      company_status: "text",
      company_email: "text",
      company_phone: "text",
      company_zone: "id",
      company_account_manager: "id",
    },
  },
  contact: {
    label: "Contacts",
    fields: {
      ...COMMON,
      contact_first_name: "text",
      contact_last_name: "text",
      contact_email: "text",
      contact_phone: "text",
      contact_title: "text",
      contact_company: "id",
      contact_next_contact: "date",
    },
  },
  location: {
    label: "Locations",
    fields: {
      ...COMMON,
      location_name: "text",
      location_company: "id",
      location_zone: "id",
      location_kind: "text",
      "location_address.city": "text",
      "location_address.state": "text",
      "location_address.postal_code": "text",
      "location_loc.coordinates[0]": "number",
      "location_loc.coordinates[1]": "number",
    },
  },
  order: {
    label: "Orders",
    fields: {
      ...COMMON,
      order_company: "id",
      order_contact: "id",
      order_location: "id",
      order_staff: "id",
      order_status: "text",
      order_date: "date",
      order_due_date: "date",
      order_total: "number",
    },
  },
  zone: {
    label: "Zones",
    fields: {
      ...COMMON,
      zone_title: "text",
      zone_code: "text",
      zone_parent: "id",
    },
  },
  staff: {
    label: "Staff",
    fields: {
      ...COMMON,
      staff_first_name: "text",
      staff_last_name: "text",
      staff_email: "text",
      staff_role: "text",
      staff_position: "text",
      staff_zone: "id",
      staff_user: "id",
      staff_active: "boolean",
    },
  },
  item: {
    label: "Items",
    fields: {
      ...COMMON,
      item_memo: "text",
      item_sku: "text",
      item_unit: "text",
      item_unit_price: "number",
      item_category: "text",
    },
  },
} as const satisfies Record<string, EntityDefinition>;

export type EntityName = keyof typeof ENTITIES;

export function isEntityName(name: string): name is EntityName {
  return Object.hasOwn(ENTITIES, name);
}

/** The kind of `field` in `entity`, or undefined when it is not queryable. */
export function fieldKind(entity: EntityName, field: string): FieldKind | undefined {
  const fields: Readonly<Record<string, FieldKind>> = ENTITIES[entity].fields;
  return Object.hasOwn(fields, field) ? fields[field] : undefined;
}
