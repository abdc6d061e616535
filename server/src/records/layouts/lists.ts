/**
 * The list sections, single cards and fixed tables of the layouts: stock
 * items and warehouse lots, and what an order shows of its lines, crew,
 * related records, site and totals. Kept apart from the field layouts in
 * index.ts, which place these sections among their fields.
 */
import { ITEM_TAGS } from "../schema";
import { ORDER_SHEET, reportMenuEntry } from "../../reports/catalogue";
import {
  field,
  headerBreak,
  headerToggleInactive,
  money,
  select,
  text,
  type Section,
} from "./sections";

const ITEM_TAG_LABELS: Record<(typeof ITEM_TAGS)[number], string> = {
  stocked: "Stocked",
  "special-order": "Special order",
  seasonal: "Seasonal",
  hazmat: "Hazardous",
};

/** Fields of a stock item's window. */
export const ITEM_SECTIONS: Section[] = [
  text("item_memo", "Item", { span: 4 }),
  text("item_sku", "SKU"),
  select("item_category", "Category", "item_category"),
  text("item_unit", "Unit"),
  money("item_unit_price", "Unit price"),
  {
    ...field("select_fragment", "document_tags", "Tags", { span: 4 }),
    section_select_multi: true,
    section_select_options: ITEM_TAGS.map((value) => ({
      select_value: value,
      select_label: ITEM_TAG_LABELS[value],
    })),
  },
];

export const ITEM_MENU = [headerToggleInactive("item")];

/**
 * A warehouse's lots as cards: a lot can be dragged (onto an order, which
 * makes it a line) while it has units; the right of its header shows its
 * status in colour and a button that starts a new order to restock it.
 */
export const LOTS_TAB: Section = {
  section_type: "tab_fragment",
  section_list_key: "location_lots",
  section_span: 4,
  section_card_schema: {
    card_draggable: { key: "lot_available_units", truthy: true },
    card_hide_remove: true,
    card_header_left: [
      {
        card_header_label: "$lot_item.item_sku",
        card_header_open_key: "$lot_item._id",
        card_header_open_entity: "item",
      },
    ],
    card_header_right: [
      {
        card_header_label: "$lot_status",
        section_key: "lot_status",
        card_header_colors: { ok: "os-bg--green", low: "os-bg--orange", out: "os-bg--red" },
      },
      {
        card_header_label: "reorder",
        card_header_open_entity: "order",
        card_header_open_defaults: {
          order_status: "draft",
          order_notes: "Reorder of $lot_item.item_memo ($lot_item.item_sku) for lot $lot_code",
        },
      },
    ],
    card_sections: [
      {
        section_type: "text_fragment",
        section_key: "lot_item",
        section_label: "Item",
        section_readonly: true,
        section_display_key: "item_memo",
        section_span: 4,
      },
      {
        section_type: "text_fragment",
        section_key: "lot_code",
        section_label: "Lot",
        section_readonly: true,
        section_span: 1,
      },
      {
        section_type: "number_fragment",
        section_key: "lot_available_units",
        section_label: "Available",
        section_span: 1,
      },
      {
        section_type: "text_fragment",
        section_key: "lot_item.item_unit",
        section_label: "Unit",
        section_readonly: true,
        section_span: 1,
      },
      {
        section_type: "money_fragment",
        section_key: "lot_item.item_unit_price",
        section_label: "Unit price",
        section_readonly: true,
        section_span: 1,
      },
    ],
  },
};

/** Above an order's line cards: pick a stock item and get a line of one unit of it. */
export const LINE_ITEM_SELECT = {
  item_select_entity: "item",
  item_select_placeholder: "Add an item from stock",
  item_select_defaults: {
    line_item_id: "$_id",
    line_sku: "$item_sku",
    line_description: "$item_memo",
    line_unit: "$item_unit",
    line_unit_price: "$item_unit_price",
    line_quantity: 1,
    line_amount: "$item_unit_price",
  },
  new_item_defaults: { item_unit: "each" },
};

/**
 * A crew member's card: the header opens their staff record, and their time
 * entries show as a table inside the card (a running entry counts up).
 */
export const CREW_CARD_EXTRAS = {
  card_is_opened_id: "$crew_staff_id",
  card_header_left: [
    {
      card_header_label: "$crew_name",
      card_header_open_key: "$crew_staff_id",
      card_header_open_entity: "staff",
    },
  ],
  list_inner_tables: [
    {
      section_list_key: "crew_time",
      section_table_columns: [
        { section_key: "time_in_date", section_type: "datetime" },
        { section_key: "time_out_date", section_type: "datetime" },
        { section_key: "time_duration", section_type: "live_duration" },
      ],
    },
  ],
};

/**
 * Companies and contacts an order concerns besides its own: picked with the
 * item selector, shown as a table whose rows open their record, removable.
 */
export const RELATED_TAB: Section = {
  section_type: "tab_fragment",
  section_list_key: "order_related",
  section_span: 4,
  section_item_select: {
    item_select_entities: [
      { value: "company", label: "Company" },
      { value: "contact", label: "Contact" },
    ],
    item_select_placeholder: "Find a company or contact",
    item_select_defaults: {
      related_id: "$_id",
      related_entity: "$document_entity",
      related_title: "$document_title",
      related_number: "$document_number",
    },
  },
  section_table_schema: {
    section_table_columns: [
      { section_key: "related_entity", section_type: "entity_map" },
      { section_key: "related_title", section_type: "text" },
      { section_key: "related_number", section_type: "text" },
    ],
    section_table_open: { table_open_entity: "$related_entity", table_open_key: "$related_id" },
    table_is_opened_id: "$related_id",
    section_table_removable: true,
  },
};

/** The order's site as one card (the server works it out from the order's location). */
export const SITE_CARD: Section = {
  section_type: "card_fragment",
  section_key: "order_site",
  section_label: "Site",
  section_span: 2,
  section_readonly: true,
  section_card_schema: {
    card_empty_placeholder: "No site",
    card_hide_remove: true,
    card_header_left: [
      {
        card_header_label: "$location_name",
        card_header_open_key: "$_id",
        card_header_open_entity: "location",
      },
    ],
    card_sections: [
      {
        section_type: "text_fragment",
        section_key: "location_street",
        section_label: "Street",
        section_readonly: true,
        section_span: 4,
      },
      {
        section_type: "text_fragment",
        section_key: "location_city",
        section_label: "City",
        section_readonly: true,
        section_span: 2,
      },
      {
        section_type: "text_fragment",
        section_key: "location_zipcode",
        section_label: "ZIP",
        section_readonly: true,
        section_span: 2,
      },
    ],
  },
};

/** A fixed table over the order's own fields: its total, when it was ordered and how long ago. */
export const ORDER_SUMMARY: Section = {
  section_type: "table_fragment",
  section_label: "Summary",
  section_span: 2,
  columns: [
    { key: "what", label: "" },
    { key: "total", label: "Total" },
    { key: "ordered", label: "Ordered" },
    { key: "age", label: "Age" },
  ],
  rows: [
    {
      what: { value: "Order" },
      total: { key: "order_total", type: "money" },
      ordered: { key: "order_date", type: "date" },
      age: { key: "order_date", type: "age" },
    },
    {
      what: { value: "Due" },
      ordered: { key: "order_due_date", type: "date", show_if: { truthy: true } },
    },
  ],
};

/** The order's header menu: copies, the printable order sheet, and removal. */
export function orderMenu(copyDefaults: Record<string, unknown>): Record<string, unknown>[] {
  return [
    {
      header_menu_type: "menu_fetch_id",
      header_menu_label: "Copy as new order",
      header_menu_value: "order",
      header_menu_defaults: copyDefaults,
    },
    reportMenuEntry(ORDER_SHEET),
    headerBreak(),
    headerToggleInactive("order"),
  ];
}
