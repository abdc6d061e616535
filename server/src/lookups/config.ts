import type { EntityName } from "../db/entities";
import type { Role } from "../db/users";
import {
  COMPANY_STATUSES,
  ITEM_CATEGORIES,
  LOCATION_KINDS,
  ORDER_STATUSES,
  STAFF_ROLES,
} from "../records/schema";
import {
  COMPANY_DIRECTORY,
  ORDER_REGISTER,
  REPORT_BREAK,
  reportChoice,
  SALES_SUMMARY,
} from "../reports/catalogue";

/**
 * How each entity's lookup looks and what it may be filtered and sorted by.
 * Filter and sort keys that a client sends are looked up here; only the
 * queryable field a definition names ever reaches a query.
 */

/** How a filter value matches: text contains, equals, a date range, or a switch that must be on. */
export type FilterMatch = "contains" | "eq" | "ref" | "range" | "on";

export interface FilterDefinition {
  /** `section_key` the client sends the value under. */
  key: string;
  label: string;
  /** The field editor the client shows (`text_fragment`, `select_fragment`, ...). */
  type: string;
  /** The queryable field (see db/entities.ts) it filters. */
  field: string;
  match: FilterMatch;
  globalSelect?: string;
  entity?: EntityName;
  span?: 1 | 2;
}

export interface SortDefinition {
  sort_key: string;
  sort_label: string;
  /** The queryable field it sorts by. */
  field: string;
}

export interface LookupConfig {
  columns: Record<string, unknown>[];
  filters: FilterDefinition[];
  sortings: SortDefinition[];
  viewTypes: { vantle_view_style: string; vantle_view_label: string }[];
  /** The report menu: reports and separators (`report_break`). */
  reports: { report_name: string; report_title: string }[];
  /** Order of the rows while the user has chosen no sort. */
  defaultSort: { field: string; direction: 1 | -1 };
}

/** Rows per page of every lookup. */
export const LOOKUP_PAGE_SIZE = 25;

const TABLE = { vantle_view_style: "table_view", vantle_view_label: "Table" };

const col = (key: string, label: string, extra: Record<string, unknown> = {}) => ({
  table_column_key: key,
  table_column_label: label,
  ...extra,
});
const refCol = (key: string, label: string, extra: Record<string, unknown> = {}) =>
  col(key, label, { tile_table_object_key: "document_title", ...extra });
// Icon columns: the lock icon goes by the row's id in the locked documents;
// the flag icon by the flagged set, else by the row's own flag field.
const FLAG_COL = { table_column_type: "icon_flag", tile_table_key: "document_flagged" };
const LOCK_COL = { table_column_type: "icon_lock" };

const sort = (sortKey: string, label: string, field = sortKey): SortDefinition => ({
  sort_key: sortKey,
  sort_label: label,
  field,
});

const SORT_UPDATED = sort("updated_at", "Last changed");
const INACTIVE_FILTER: FilterDefinition = {
  key: "inactive",
  label: "Removed only",
  type: "toggle_fragment",
  field: "inactive",
  match: "on",
  span: 1,
};

const textFilter = (key: string, label: string, field = key): FilterDefinition => ({
  key,
  label,
  type: "text_fragment",
  field,
  match: "contains",
});

export const LOOKUPS: Record<EntityName, LookupConfig> = {
  company: {
    columns: [
      LOCK_COL,
      FLAG_COL,
      col("document_number", "No.", { table_column_width: "80px" }),
      col("company_name", "Company", { table_column_width: "220px" }),
      col("company_status", "Status", {
        table_column_type: "status_tag",
        tile_table_tag_colors: {
          active: "os-bg--green",
          prospect: "os-bg--blue",
          on_hold: "os-bg--orange",
          closed: "os-bg--gray",
        },
      }),
      col("company_industry", "Industry", { tile_table_hide_width: 700 }),
      col("company_phone", "Phone", { tile_table_hide_width: 900 }),
      refCol("company_zone", "Zone", { tile_table_hide_width: 800 }),
    ],
    filters: [
      textFilter("company_name", "Name"),
      {
        key: "company_status",
        label: "Status",
        type: "select_fragment",
        field: "company_status",
        match: "eq",
        globalSelect: "company_status",
      },
      textFilter("company_industry", "Industry"),
      {
        key: "company_zone",
        label: "Zone",
        type: "autocomplete_fragment",
        field: "company_zone",
        match: "ref",
        entity: "zone",
      },
      INACTIVE_FILTER,
    ],
    sortings: [sort("company_name", "Name"), sort("document_number", "Number"), SORT_UPDATED],
    viewTypes: [TABLE],
    reports: [reportChoice(COMPANY_DIRECTORY)],
    defaultSort: { field: "company_name", direction: 1 },
  },
  contact: {
    columns: [
      LOCK_COL,
      FLAG_COL,
      col("document_title", "Name", { table_column_width: "200px" }),
      col("contact_next_contact", "Next contact", { table_column_type: "next_contact" }),
      col("contact_title", "Title", { tile_table_hide_width: 650 }),
      refCol("contact_company", "Company"),
      col("contact_email", "Email", { tile_table_hide_width: 800 }),
      col("contact_phone", "Phone", { tile_table_hide_width: 950 }),
    ],
    filters: [
      textFilter("contact_last_name", "Last name"),
      textFilter("contact_email", "Email"),
      {
        key: "contact_company",
        label: "Company",
        type: "autocomplete_fragment",
        field: "contact_company",
        match: "ref",
        entity: "company",
      },
      {
        key: "contact_next_contact",
        label: "Next contact",
        type: "date_range_fragment",
        field: "contact_next_contact",
        match: "range",
      },
      INACTIVE_FILTER,
    ],
    sortings: [
      sort("contact_next_contact", "Next contact"),
      sort("contact_last_name", "Last name"),
      sort("contact_first_name", "First name"),
      SORT_UPDATED,
    ],
    // Cards are offered by the server for other clients; this client shows them as a table.
    viewTypes: [TABLE, { vantle_view_style: "card_view", vantle_view_label: "Cards" }],
    reports: [],
    defaultSort: { field: "contact_last_name", direction: 1 },
  },
  location: {
    columns: [
      LOCK_COL,
      FLAG_COL,
      col("location_name", "Location", { table_column_width: "260px" }),
      col("$location_address.city", "City"),
      col("$location_address.postal_code", "ZIP", { tile_table_hide_width: 750 }),
      refCol("location_company", "Company", { tile_table_hide_width: 900 }),
    ],
    filters: [
      textFilter("location_name", "Name"),
      textFilter("location_city", "City", "location_address.city"),
      {
        key: "location_company",
        label: "Company",
        type: "autocomplete_fragment",
        field: "location_company",
        match: "ref",
        entity: "company",
      },
      {
        key: "location_zone",
        label: "Zone",
        type: "autocomplete_fragment",
        field: "location_zone",
        match: "ref",
        entity: "zone",
      },
      {
        key: "location_kind",
        label: "Kind",
        type: "select_fragment",
        field: "location_kind",
        match: "eq",
        globalSelect: "location_kind",
      },
      INACTIVE_FILTER,
    ],
    sortings: [
      sort("location_name", "Name"),
      sort("location_city", "City", "location_address.city"),
      SORT_UPDATED,
    ],
    viewTypes: [TABLE, { vantle_view_style: "map_view", vantle_view_label: "Map" }],
    reports: [],
    defaultSort: { field: "location_name", direction: 1 },
  },
  order: {
    columns: [
      LOCK_COL,
      FLAG_COL,
      col("document_number", "No.", { table_column_width: "90px" }),
      refCol("order_company", "Company", { table_column_width: "200px" }),
      col("order_status", "Status", {
        table_column_type: "status_tag",
        tile_table_tag_colors: {
          draft: "os-bg--gray",
          confirmed: "os-bg--blue",
          scheduled: "os-bg--blue",
          in_progress: "os-bg--orange",
          completed: "os-bg--green",
          invoiced: "os-bg--green",
          cancelled: "os-bg--red",
        },
      }),
      col("order_date", "Ordered", { table_column_type: "date_short" }),
      col("order_due_date", "Due", { table_column_type: "date_short", tile_table_hide_width: 750 }),
      col("order_total", "Total", { table_column_type: "money" }),
      refCol("order_staff", "Assigned", { tile_table_hide_width: 950 }),
    ],
    filters: [
      textFilter("document_number", "Number"),
      {
        key: "order_status",
        label: "Status",
        type: "select_fragment",
        field: "order_status",
        match: "eq",
        globalSelect: "order_status",
      },
      {
        key: "order_company",
        label: "Company",
        type: "autocomplete_fragment",
        field: "order_company",
        match: "ref",
        entity: "company",
      },
      {
        key: "order_staff",
        label: "Assigned to",
        type: "autocomplete_fragment",
        field: "order_staff",
        match: "ref",
        entity: "staff",
      },
      {
        key: "order_date",
        label: "Ordered",
        type: "date_range_fragment",
        field: "order_date",
        match: "range",
      },
      INACTIVE_FILTER,
    ],
    sortings: [
      sort("order_date", "Order date"),
      sort("order_due_date", "Due date"),
      sort("order_total", "Total"),
      sort("document_number", "Number"),
    ],
    viewTypes: [TABLE],
    reports: [reportChoice(SALES_SUMMARY), REPORT_BREAK, reportChoice(ORDER_REGISTER)],
    defaultSort: { field: "order_date", direction: -1 },
  },
  zone: {
    columns: [
      LOCK_COL,
      col("zone_code", "Code", { table_column_width: "100px" }),
      col("zone_title", "Zone"),
      refCol("zone_parent", "Parent"),
    ],
    filters: [
      textFilter("zone_title", "Title"),
      textFilter("zone_code", "Code"),
      {
        key: "zone_parent",
        label: "Parent",
        type: "autocomplete_fragment",
        field: "zone_parent",
        match: "ref",
        entity: "zone",
      },
      INACTIVE_FILTER,
    ],
    sortings: [sort("zone_code", "Code"), sort("zone_title", "Title")],
    viewTypes: [{ vantle_view_style: "tree_view", vantle_view_label: "Tree" }, TABLE],
    reports: [],
    defaultSort: { field: "zone_code", direction: 1 },
  },
  staff: {
    columns: [
      LOCK_COL,
      col("document_number", "No.", { table_column_width: "80px" }),
      col("document_title", "Name", { table_column_width: "200px" }),
      col("staff_position", "Position"),
      col("staff_role", "Role", {
        table_column_type: "status_tag",
        tile_table_tag_colors: { admin: "os-bg--purple", manager: "os-bg--blue" },
      }),
      col("staff_email", "Email", { tile_table_hide_width: 850 }),
      refCol("staff_zone", "Zone", { tile_table_hide_width: 950 }),
    ],
    filters: [
      textFilter("staff_last_name", "Last name"),
      {
        key: "staff_role",
        label: "Role",
        type: "select_fragment",
        field: "staff_role",
        match: "eq",
        globalSelect: "staff_role",
      },
      {
        key: "staff_zone",
        label: "Zone",
        type: "autocomplete_fragment",
        field: "staff_zone",
        match: "ref",
        entity: "zone",
      },
      INACTIVE_FILTER,
    ],
    sortings: [sort("staff_last_name", "Last name"), sort("document_number", "Number")],
    viewTypes: [TABLE],
    reports: [],
    defaultSort: { field: "staff_last_name", direction: 1 },
  },
  item: {
    columns: [
      LOCK_COL,
      FLAG_COL,
      col("item_sku", "SKU", { table_column_width: "140px" }),
      col("item_memo", "Item", { table_column_width: "260px" }),
      col("item_category", "Category", {
        table_column_type: "status_tag",
        tile_table_tag_colors: {
          hvac: "os-bg--blue",
          plumbing: "os-bg--blue",
          electrical: "os-bg--orange",
          roofing: "os-bg--gray",
          landscaping: "os-bg--green",
          safety: "os-bg--red",
          fasteners: "os-bg--gray",
          tools: "os-bg--purple",
        },
      }),
      col("item_unit", "Unit", { tile_table_hide_width: 700 }),
      col("item_unit_price", "Unit price", { table_column_type: "money" }),
    ],
    filters: [
      textFilter("item_memo", "Item"),
      textFilter("item_sku", "SKU"),
      {
        key: "item_category",
        label: "Category",
        type: "select_fragment",
        field: "item_category",
        match: "eq",
        globalSelect: "item_category",
      },
      INACTIVE_FILTER,
    ],
    sortings: [
      sort("item_sku", "SKU"),
      sort("item_memo", "Item"),
      sort("item_unit_price", "Unit price"),
      SORT_UPDATED,
    ],
    viewTypes: [TABLE],
    reports: [],
    defaultSort: { field: "item_sku", direction: 1 },
  },
};

/** The filter fields as the client draws them (section definitions). */
export function tableFilters(entity: EntityName): Record<string, unknown>[] {
  return LOOKUPS[entity].filters.map((f) => ({
    section_key: f.key,
    section_label: f.label,
    section_type: f.type,
    section_span: f.span ?? 2,
    ...(f.globalSelect ? { section_global_select: f.globalSelect } : {}),
    ...(f.entity ? { section_entity: f.entity } : {}),
  }));
}

export function tableSortings(entity: EntityName): { sort_key: string; sort_label: string }[] {
  return LOOKUPS[entity].sortings.map(({ sort_key, sort_label }) => ({ sort_key, sort_label }));
}

export interface MenuSection {
  menu_section: string;
  menu_section_entities: { menu_entity: EntityName; menu_title: string }[];
  menu_section_default_entity?: EntityName;
}

const SALES: MenuSection = {
  menu_section: "Sales",
  menu_section_entities: [
    { menu_entity: "order", menu_title: "Orders" },
    { menu_entity: "company", menu_title: "Companies" },
    { menu_entity: "contact", menu_title: "Contacts" },
  ],
  menu_section_default_entity: "order",
};
const FIELD: MenuSection = {
  menu_section: "Field",
  menu_section_entities: [
    { menu_entity: "location", menu_title: "Locations" },
    { menu_entity: "zone", menu_title: "Zones" },
  ],
  menu_section_default_entity: "location",
};
const TEAM: MenuSection = {
  menu_section: "Team",
  menu_section_entities: [{ menu_entity: "staff", menu_title: "Staff" }],
  menu_section_default_entity: "staff",
};

const STOCK: MenuSection = {
  menu_section: "Stock",
  menu_section_entities: [{ menu_entity: "item", menu_title: "Items" }],
  menu_section_default_entity: "item",
};

/** The menu of lookups a user of `role` gets: staff records only for admins and managers. */
export function menuFor(role: Role): { menu_default_section: string; menu_configs: MenuSection[] } {
  return {
    menu_default_section: SALES.menu_section,
    menu_configs: role === "staff" ? [SALES, FIELD, STOCK] : [SALES, FIELD, STOCK, TEAM],
  };
}

/** True when `entity` sits in `section` of the menu of `role`. */
export function inMenu(role: Role, section: string, entity: string): entity is EntityName {
  return menuFor(role).menu_configs.some(
    (s) =>
      s.menu_section === section && s.menu_section_entities.some((e) => e.menu_entity === entity),
  );
}

const label = (value: string) =>
  value.replace(/_/g, " ").replace(/^./, (first) => first.toUpperCase());
const options = (values: readonly string[]) =>
  values.map((value) => ({ select_value: value, select_label: label(value) }));

/** Option lists shared by select fields and filters. */
export const GLOBAL_SELECTS = {
  company_status: options(COMPANY_STATUSES),
  order_status: options(ORDER_STATUSES),
  staff_role: options(STAFF_ROLES),
  location_kind: options(LOCATION_KINDS),
  item_category: ITEM_CATEGORIES.map((value) => ({
    select_value: value,
    select_label: value === "hvac" ? "HVAC" : label(value),
  })),
};

/**
 * Drag rules between open documents: an order line dragged onto another order
 * moves there as it is; a zone's staff member dragged onto an order joins its
 * crew; a warehouse lot dragged onto an order becomes a line of one unit of
 * its item, remembering the lot and the warehouse it came from.
 */
export const DROP_RULES = {
  order: { order_lines: { order: { drop_transfer_key: "order_lines" } } },
  zone: {
    zone_staff: {
      order: {
        drop_target_key: "order_crew",
        drop_target_defaults: {
          crew_staff_id: "$_id",
          crew_name: "$document_title",
          crew_role: "Technician",
        },
      },
    },
  },
  location: {
    location_lots: {
      order: {
        drop_target_key: "order_lines",
        drop_target_defaults: {
          line_item_id: "$lot_item._id",
          line_sku: "$lot_item.item_sku",
          line_description: "$lot_item.item_memo",
          line_unit: "$lot_item.item_unit",
          line_unit_price: "$lot_item.item_unit_price",
          line_quantity: 1,
          line_lot_code: "$lot_code",
          line_source_location: "$source._id",
        },
      },
    },
  },
};

export const DEFAULT_TZ = "America/Chicago";
