import type { EntityName } from "../../db/entities";
import { COMPANY_STATEMENT, reportMenuEntry } from "../../reports/catalogue";
import { COMPANY_SERVICES, ORDER_TAGS, STAFF_SHIFTS } from "../schema";
import {
  autocomplete,
  date,
  field,
  headerBreak,
  headerFetchId,
  headerToggleInactive,
  money,
  number,
  relatedTable,
  sectionBreak,
  select,
  tabs,
  text,
  textarea,
  toggle,
  url,
  type Section,
} from "./sections";
import {
  CREW_CARD_EXTRAS,
  ITEM_MENU,
  ITEM_SECTIONS,
  LINE_ITEM_SELECT,
  LOTS_TAB,
  ORDER_SUMMARY,
  orderMenu,
  RELATED_TAB,
  SITE_CARD,
} from "./lists";

/** The layout of a document window: what `api/crudFetch` sends as `box_config`. */
export interface BoxConfig {
  box_entity: EntityName;
  workspaceSchema: {
    sections: Section[];
    calculations: string[];
    header_title_class: string;
    can_save: boolean;
    can_files: boolean;
    header_menu: Record<string, unknown>[];
  };
}

/** Keeps line amounts and the order total in step with quantities and prices. */
const ORDER_TOTALS = `function (doc) {
  var lines = Array.isArray(doc.order_lines) ? doc.order_lines : [];
  var changed = false;
  var total = 0;
  var next = lines.map(function (line) {
    var amount = Math.round((Number(line.line_quantity) || 0) * (Number(line.line_unit_price) || 0) * 100) / 100;
    if (!line.inactive) total += amount;
    if (amount !== line.line_amount) { changed = true; return Object.assign({}, line, { line_amount: amount }); }
    return line;
  });
  var out = { order_total: Math.round(total * 100) / 100 };
  if (changed) out.order_lines = next;
  return out;
}`;

const SERVICE_LABELS: Record<(typeof COMPANY_SERVICES)[number], string> = {
  hvac: "HVAC",
  plumbing: "Plumbing",
  electrical: "Electrical",
  roofing: "Roofing",
  landscaping: "Landscaping",
  cleaning: "Cleaning",
  security: "Security",
};
const TAG_LABELS: Record<(typeof ORDER_TAGS)[number], string> = {
  hvac: "HVAC",
  plumbing: "Plumbing",
  electrical: "Electrical",
  emergency: "Emergency",
};
const SHIFT_LABELS: Record<(typeof STAFF_SHIFTS)[number], string> = {
  day: "Day",
  evening: "Evening",
  night: "Night",
  on_call: "On call",
};

function schema(
  sections: Section[],
  headerMenu: Record<string, unknown>[],
  extra: Partial<BoxConfig["workspaceSchema"]> = {},
): BoxConfig["workspaceSchema"] {
  return {
    sections,
    calculations: [],
    header_title_class: "",
    can_save: true,
    can_files: true,
    header_menu: headerMenu,
    ...extra,
  };
}

const LAYOUTS: Record<EntityName, BoxConfig["workspaceSchema"]> = {
  company: schema(
    [
      text("company_name", "Company name", { span: 4 }),
      select("company_status", "Status", "company_status"),
      text("company_industry", "Industry"),
      {
        ...field("select_fragment", "company_services", "Services", { span: 4 }),
        section_select_multi: true,
        section_select_options: COMPANY_SERVICES.map((value) => ({
          select_value: value,
          select_label: SERVICE_LABELS[value],
        })),
      },
      text("company_phone", "Phone"),
      text("company_email", "Email"),
      url("company_website", "Website", { span: 4 }),
      {
        ...autocomplete("company_zone", "Zone", "zone"),
        section_results_depth: 2,
      },
      {
        ...field("breadcrumbs_fragment", "company_zone_trail", "Zone trail", {
          span: 4,
          readonly: true,
        }),
      },
      autocomplete("company_account_manager", "Account manager", "staff"),
      textarea("company_notes", "Notes"),
      sectionBreak(),
      tabs([
        { label: "Contacts", value: "company_contacts" },
        { label: "Locations", value: "company_locations" },
        { label: "Orders", value: "company_orders" },
      ]),
      relatedTable(
        "company_contacts",
        "contact",
        [{ key: "document_title" }, { key: "contact_title" }, { key: "contact_email" }],
        { contact_company: "$_id" },
      ),
      relatedTable(
        "company_locations",
        "location",
        [{ key: "document_title" }, { key: "location_address.city" }],
        { location_company: "$_id" },
      ),
      relatedTable(
        "company_orders",
        "order",
        [
          { key: "document_number" },
          { key: "order_status" },
          { key: "order_date", type: "date_short" },
          { key: "order_total" },
        ],
        { order_company: "$_id" },
      ),
    ],
    [
      headerFetchId("New contact", "contact", { contact_company: "$_id" }),
      headerFetchId("New location", "location", { location_company: "$_id" }),
      headerFetchId("New order", "order", { order_company: "$_id" }),
      reportMenuEntry(COMPANY_STATEMENT),
      headerBreak(),
      headerToggleInactive("company"),
    ],
  ),
  contact: schema(
    [
      text("contact_first_name", "First name"),
      text("contact_last_name", "Last name"),
      text("contact_title", "Title"),
      autocomplete("contact_company", "Company", "company"),
      text("contact_email", "Email"),
      text("contact_phone", "Phone"),
      date("contact_next_contact", "Next contact", true),
      textarea("contact_notes", "Notes"),
      sectionBreak(),
      tabs([{ label: "Orders", value: "contact_orders" }]),
      relatedTable("contact_orders", "order", [
        { key: "document_number" },
        { key: "order_status" },
        { key: "order_date", type: "date_short" },
      ]),
    ],
    [headerToggleInactive("contact")],
  ),
  location: schema(
    [
      text("location_name", "Name", { span: 4 }),
      autocomplete("location_company", "Company", "company"),
      autocomplete("location_zone", "Zone", "zone"),
      select("location_kind", "Kind", "location_kind"),
      text("location_address.street", "Street", { span: 4 }),
      text("location_address.city", "City"),
      text("location_address.state", "State", { span: 1 }),
      text("location_address.postal_code", "ZIP", { span: 1 }),
      number("location_loc.coordinates.0", "Longitude", { readonly: true }),
      number("location_loc.coordinates.1", "Latitude", { readonly: true }),
      textarea("location_notes", "Notes"),
      field("image_fragment", "location_photos", "Photo", { span: 4 }),
      sectionBreak(),
      {
        ...tabs([{ label: "Orders", value: "location_orders" }]),
        section_tabs: [
          { tab_label: "Orders", tab_value: "location_orders" },
          {
            tab_label: "Lots",
            tab_value: "location_lots",
            show_if: { key: "location_kind", eq: "warehouse" },
          },
        ],
      },
      relatedTable(
        "location_orders",
        "order",
        [
          { key: "document_number" },
          { key: "order_status" },
          { key: "order_date", type: "date_short" },
        ],
        { order_location: "$_id", order_company: "$location_company" },
      ),
      LOTS_TAB,
    ],
    [
      headerFetchId("New order here", "order", {
        order_location: "$_id",
        order_company: "$location_company",
      }),
      headerBreak(),
      headerToggleInactive("location"),
    ],
  ),
  order: schema(
    [
      {
        ...autocomplete("order_company", "Company", "company", { span: 4 }),
        section_results_depth: 3,
      },
      autocomplete("order_contact", "Contact", "contact", {
        parentKey: "order_company",
        disabledPlaceholder: "choose the company first",
      }),
      autocomplete("order_location", "Location", "location", {
        parentKey: "order_company",
        disabledPlaceholder: "choose the company first",
      }),
      {
        ...autocomplete("order_billing_contact", "Billing contact", "contact", {
          parentKey: "order_company",
          disabledPlaceholder: "choose the company first",
        }),
        section_search_tags: ["billing"],
        section_results_depth: 2,
      },
      select("order_status", "Status", "order_status"),
      {
        ...autocomplete("order_staff", "Assigned to", "staff"),
        section_helper_button: {
          section_button_label: "unassign",
          section_button_key: "order_staff",
          section_button_vale: null,
        },
      },
      {
        ...field("select_fragment", "document_tags", "Tags", { span: 4 }),
        section_select_multi: true,
        section_select_options: ORDER_TAGS.map((value) => ({
          select_value: value,
          select_label: TAG_LABELS[value],
        })),
      },
      date("order_date", "Ordered", true),
      date("order_due_date", "Due", false),
      field("location_fragment", "order_site", "Site", { span: 4, readonly: true }),
      sectionBreak(),
      money("order_total", "Total", { readonly: true }),
      textarea("order_notes", "Notes"),
      SITE_CARD,
      ORDER_SUMMARY,
      sectionBreak(),
      tabs([
        { label: "Lines", value: "order_lines" },
        { label: "Crew", value: "order_crew" },
        { label: "Related", value: "order_related" },
      ]),
      {
        section_type: "tab_fragment",
        section_list_key: "order_lines",
        section_span: 4,
        section_item_select: LINE_ITEM_SELECT,
        section_list_push: {
          list_push_label: "ADD LINE",
          line_sku: "",
          line_description: "",
          line_unit: "each",
          line_quantity: 1,
          line_unit_price: 0,
          line_amount: 0,
        },
        section_card_schema: {
          card_draggable: true,
          card_ghost_line1: "$line_description",
          card_ghost_line2: "$line_sku",
          card_header_left: [{ card_header_label: "$line_sku", section_key: "line_sku" }],
          card_sections: [
            {
              section_type: "text_fragment",
              section_key: "line_description",
              section_label: "Description",
              section_span: 4,
            },
            {
              section_type: "text_fragment",
              section_key: "line_sku",
              section_label: "SKU",
              section_span: 1,
            },
            {
              section_type: "number_fragment",
              section_key: "line_quantity",
              section_label: "Qty",
              section_span: 1,
            },
            {
              section_type: "money_fragment",
              section_key: "line_unit_price",
              section_label: "Unit price",
              section_span: 1,
            },
            {
              section_type: "compute",
              section_key: "line_amount",
              section_label: "Amount",
              section_span: 1,
              section_compute: {
                op: "mul",
                a: { key: "line_quantity", fallback_value: 0 },
                b: { key: "line_unit_price", fallback_value: 0 },
              },
            },
          ],
        },
      },
      {
        section_type: "tab_fragment",
        section_list_key: "order_crew",
        section_span: 4,
        section_list_push: {
          list_push_label: "ADD CREW",
          crew_name: "",
          crew_role: "Technician",
          crew_time: [],
        },
        section_card_schema: {
          card_sections: [
            {
              section_type: "text_fragment",
              section_key: "crew_name",
              section_label: "Name",
              section_span: 2,
            },
            {
              section_type: "text_fragment",
              section_key: "crew_role",
              section_label: "Role",
              section_span: 2,
            },
          ],
          ...CREW_CARD_EXTRAS,
        },
      },
      RELATED_TAB,
    ],
    orderMenu({
      order_company: "$order_company",
      order_contact: "$order_contact",
      order_location: "$order_location",
      order_lines: "$order_lines",
    }),
    { calculations: [ORDER_TOTALS] },
  ),
  zone: schema(
    [
      text("zone_title", "Title"),
      text("zone_code", "Code"),
      autocomplete("zone_parent", "Parent zone", "zone", { span: 4 }),
      field("breadcrumbs_fragment", "zone_trail", "Trail", { span: 4, readonly: true }),
      sectionBreak(),
      tabs([
        { label: "Sub-zones", value: "zone_children" },
        { label: "Staff", value: "zone_staff" },
      ]),
      relatedTable("zone_children", "zone", [{ key: "document_title" }, { key: "zone_code" }], {
        zone_parent: "$_id",
      }),
      {
        section_type: "tab_fragment",
        section_list_key: "zone_staff",
        section_span: 4,
        section_readonly: true,
        section_card_schema: {
          card_draggable: true,
          card_hide_remove: true,
          card_is_opened_id: "$_id",
          card_ghost_line1: "$document_title",
          card_ghost_line2: "$staff_position",
          card_header_left: [
            {
              card_header_label: "$document_title",
              card_header_open_key: "$_id",
              card_header_open_entity: "staff",
            },
          ],
          card_sections: [
            {
              section_type: "text_fragment",
              section_key: "staff_position",
              section_label: "Position",
              section_span: 2,
            },
            {
              section_type: "text_fragment",
              section_key: "staff_phone",
              section_label: "Phone",
              section_span: 2,
            },
          ],
        },
      },
    ],
    [
      headerFetchId("New sub-zone", "zone", { zone_parent: "$_id" }),
      headerBreak(),
      headerToggleInactive("zone"),
    ],
  ),
  staff: schema(
    [
      text("staff_first_name", "First name"),
      text("staff_last_name", "Last name"),
      text("staff_email", "Email"),
      text("staff_phone", "Phone"),
      select("staff_role", "Role", "staff_role"),
      text("staff_position", "Position"),
      autocomplete("staff_zone", "Zone", "zone"),
      toggle("staff_active", "Active"),
      {
        ...field("select_fragment", "staff_shift", "Shift"),
        section_options: STAFF_SHIFTS.map((value) => ({
          select_value: value,
          select_label: SHIFT_LABELS[value],
        })),
      },
      sectionBreak(),
      tabs([{ label: "Orders", value: "staff_orders" }]),
      relatedTable("staff_orders", "order", [
        { key: "document_number" },
        { key: "order_status" },
        { key: "order_due_date", type: "date_short" },
      ]),
    ],
    [headerToggleInactive("staff member")],
  ),
  item: schema(ITEM_SECTIONS, ITEM_MENU),
};

/** The layout of a document window of `entity`; a fresh copy each time. */
export function boxConfig(entity: EntityName): BoxConfig {
  return structuredClone({ box_entity: entity, workspaceSchema: LAYOUTS[entity] });
}
