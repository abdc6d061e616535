// The layout rules of the document view: which sections show, which tab is
// active, how many columns the body has and how wide a slot is, the status
// class a snapshot gives a slot. Plain functions over the record and the
// decoded schema.

import { readField, readPath } from "../../client/decode/fieldPath.ts";
import {
  asRecord,
  isRecord,
  recordsOf,
  textOf,
  type JsonObject,
} from "../../client/decode/json.ts";
import type { Section } from "../decode/schema.ts";
import type { DocRecord } from "../workspace/types.ts";

/** Field path to `added`, `removed` or `changed` (snapshots only). */
export type DifferenceMap = Record<string, string>;

export const DEFAULT_TAB_KEY = "meta__active_tab";
export const FULL_COLUMNS = 4;
export const NARROW_COLUMNS = 2;
/** Below this body width the layout has two columns. */
export const NARROW_WIDTH = 480;

/** Section types shown by a field editor bound to the value at `section_key`. */
export const FIELD_SECTION_TYPES: ReadonlySet<string> = new Set([
  "text_fragment",
  "url_fragment",
  "textarea_fragment",
  "select_fragment",
  "number_fragment",
  "money_fragment",
  "date_fragment",
  "toggle_fragment",
  "autocomplete_fragment",
  "image_fragment",
  "breadcrumbs_fragment",
  "location_fragment",
]);

const LIST_SECTION_TYPES: ReadonlySet<string> = new Set([
  "table_fragment",
  "card_fragment",
  "tab_fragment",
]);

/** Whether the document view draws sections of this type (others get no slot). */
export function isHandledSection(type: unknown): boolean {
  return (
    typeof type === "string" &&
    (FIELD_SECTION_TYPES.has(type) ||
      LIST_SECTION_TYPES.has(type) ||
      type === "section_tabs" ||
      type === "section_break")
  );
}

/**
 * Whether a display rule lets its section (or tab) show against a record or
 * row. The first test present decides: `in`, `not_in`, `truthy`, `falsy`,
 * `eq` (where `eq` null also matches a missing value). No rule, or a rule
 * without any of the tests, shows.
 */
export function passesShowIf(rule: unknown, record: DocRecord | null): boolean {
  if (!isRecord(rule)) return true;
  const key = typeof rule.key === "string" ? rule.key : "";
  const value = readField(record, key);
  if ("in" in rule) return Array.isArray(rule.in) && rule.in.includes(value);
  if ("not_in" in rule) return !(Array.isArray(rule.not_in) && rule.not_in.includes(value));
  if ("truthy" in rule) return Boolean(value);
  if ("falsy" in rule) return !value;
  if ("eq" in rule)
    return rule.eq === null ? value === null || value === undefined : value === rule.eq;
  return true;
}

/** The value at a field name or dotted path (see client/decode/fieldPath.ts). */
export const valueAtPath = readPath;

export interface Tab {
  label: string;
  value: unknown;
}

export interface TabState {
  /** Where the active tab is stored in the record. */
  key: string;
  /** The tabs whose display rule passes, in order. */
  tabs: Tab[];
  active: unknown;
}

/** The schema's first tab bar section, if any. */
export function tabSection(sections: readonly Section[]): Section | null {
  return sections.find((section) => section.section_type === "section_tabs") ?? null;
}

/**
 * The tab bar's state: the stored value when it names a visible tab, else
 * the section's default, else the first visible tab, else null.
 */
export function tabState(section: Section, record: DocRecord | null): TabState {
  const key =
    section.section_key !== undefined && section.section_key !== ""
      ? section.section_key
      : DEFAULT_TAB_KEY;
  const tabs = recordsOf(section.section_tabs)
    .filter((tab) => passesShowIf(tab.show_if, record))
    .map((tab) => ({ label: textOf(tab.tab_label) ?? "", value: tab.tab_value }));
  const stored = readField(record, key) ?? null;
  let active: unknown;
  if (tabs.some((tab) => tab.value === stored)) active = stored;
  else if (section.section_default_tab !== undefined && section.section_default_tab !== null)
    active = section.section_default_tab;
  else active = tabs[0]?.value ?? null;
  return { key, tabs, active };
}

/** Whether a section shows against the record under the active tab. */
export function isSectionShown(
  section: Section,
  record: DocRecord | null,
  activeTab: unknown,
): boolean {
  if (!isHandledSection(section.section_type)) return false;
  if (!passesShowIf(section.show_if, record)) return false;
  if (section.section_type === "tab_fragment")
    return (section.section_list_key ?? null) === activeTab;
  return true;
}

export function columnCount(bodyWidth: number): number {
  return bodyWidth > 0 && bodyWidth < NARROW_WIDTH ? NARROW_COLUMNS : FULL_COLUMNS;
}

/** Columns a section's slot takes: `section_span` (4 when absent), at most the column count. */
export function slotSpan(section: Section, columns: number): number {
  const span =
    section.section_span !== undefined && section.section_span > 0 ? section.section_span : 4;
  return Math.min(Math.floor(span), columns);
}

const STATUS_CLASSES: Record<string, string> = {
  added: "sw-slot--added",
  removed: "sw-slot--removed",
  changed: "sw-slot--changed",
};

export function statusClass(status: unknown): string | null {
  return typeof status === "string" ? (STATUS_CLASSES[status] ?? null) : null;
}

/**
 * A section's status in a snapshot's difference map: the status under its
 * own key, else from the entries below it, changed before added before
 * removed.
 */
export function sectionStatus(
  key: unknown,
  differences: DifferenceMap | null | undefined,
): string | null {
  if (!differences || typeof key !== "string" || key === "") return null;
  const own = differences[key];
  if (own !== undefined) return own;
  const below = Object.entries(differences)
    .filter(([path]) => path.startsWith(`${key}.`))
    .map(([, status]) => status);
  for (const status of ["changed", "added", "removed"]) if (below.includes(status)) return status;
  return null;
}

/** The slot's status class; list sections and the tab bar take none. */
export function slotStatusClass(
  section: Section,
  differences: DifferenceMap | null | undefined,
): string | null {
  const type = section.section_type;
  if (type === "card_fragment" || type === "section_tabs" || type === "tab_fragment") return null;
  return statusClass(sectionStatus(section.section_key, differences));
}

const readOnly = (part: JsonObject): JsonObject => ({ ...part, section_readonly: true });

/** A table section's own columns, marked read-only. */
function readOnlyTable(table: JsonObject): JsonObject {
  const marked = readOnly(table);
  const schema = asRecord(table.section_table_schema);
  const columns = schema?.section_table_columns;
  if (schema && Array.isArray(columns)) {
    marked.section_table_schema = {
      ...schema,
      section_table_columns: (columns as unknown[]).map((column) =>
        isRecord(column) ? readOnly(column) : column,
      ),
    };
  }
  return marked;
}

/**
 * A section as read-only mode shows it: `section_readonly` true on the
 * section and on every part of its card schema (the cells, the header items
 * on both sides, and each inner table with its columns).
 */
export function readOnlySection(section: Section): Section {
  const marked: Section = { ...section, section_readonly: true };
  const card = asRecord(section.section_card_schema);
  if (!card) return marked;
  const each = (list: unknown, mark: (part: JsonObject) => JsonObject) =>
    Array.isArray(list)
      ? (list as unknown[]).map((part) => (isRecord(part) ? mark(part) : part))
      : list;
  const schema: JsonObject = { ...card };
  for (const field of ["card_sections", "card_header_left", "card_header_right"]) {
    if (field in card) schema[field] = each(card[field], readOnly);
  }
  if ("list_inner_tables" in card)
    schema.list_inner_tables = each(card.list_inner_tables, readOnlyTable);
  marked.section_card_schema = schema;
  return marked;
}
