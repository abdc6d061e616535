// The rules of a select field: where its options come from, how a stored
// value reads (an object with `_id` counts as that id as text), what a pick
// reports, and where its pop-over opens.

import type { Placement } from "@floating-ui/react-dom";
import type { SelectOption } from "../config/types.ts";
import type { Section } from "../decode/schema.ts";

/** The section's options: its own, else the named shared list (empty when missing), else `section_options`. */
export function selectOptions(
  section: Section,
  globalSelects: Record<string, SelectOption[]>,
): SelectOption[] {
  const own = section.section_select_options;
  if (Array.isArray(own)) return own as SelectOption[];
  const shared = section.section_global_select;
  if (typeof shared === "string" && shared !== "") {
    return Object.prototype.hasOwnProperty.call(globalSelects, shared)
      ? (globalSelects[shared] ?? [])
      : [];
  }
  const options = section.section_options;
  return Array.isArray(options) ? (options as SelectOption[]) : [];
}

/** A selected value as stored in the list: an object with `_id` becomes its id as text. */
export function normalizeValue(value: unknown): unknown {
  if (typeof value === "object" && value !== null && "_id" in value) {
    const id = value._id;
    return id === null || id === undefined ? "" : optionKey(id);
  }
  return value;
}

/** A value as the text that matches it to an option. */
export function optionKey(value: unknown): string {
  const plain = normalizeValue(value);
  if (plain === null || plain === undefined) return "";
  if (typeof plain === "string") return plain;
  if (typeof plain === "number" || typeof plain === "boolean") return String(plain);
  return JSON.stringify(plain);
}

/**
 * The selected values: for multiple choice the value as a list (a single
 * value becomes a one-entry list, null an empty one), each normalized; for
 * single choice the normalized value, or none when empty.
 */
export function selectedValues(value: unknown, multi: boolean): unknown[] {
  if (multi) {
    if (value === null || value === undefined) return [];
    const list = Array.isArray(value) ? (value as unknown[]) : [value];
    return list.map(normalizeValue);
  }
  const plain = normalizeValue(value);
  return plain === null || plain === undefined || plain === "" ? [] : [plain];
}

/** The label of a selected value: the matching option's, else the raw value as text. */
export function valueLabel(options: readonly SelectOption[], value: unknown): string {
  const key = optionKey(value);
  const match = options.find((option) => optionKey(option.select_value) === key);
  return match ? match.select_label : key;
}

export function isSelected(selected: readonly unknown[], option: SelectOption): boolean {
  const key = optionKey(option.select_value);
  return selected.some((value) => optionKey(value) === key);
}

/** Multiple choice: the list with the option added, or removed when it was there. */
export function toggleOption(selected: readonly unknown[], option: SelectOption): unknown[] {
  const key = optionKey(option.select_value);
  return isSelected(selected, option)
    ? selected.filter((value) => optionKey(value) !== key)
    : [...selected, option.select_value];
}

/**
 * Where a pop-over opens for a `section_layout`: below and left-aligned by
 * default; a layout beginning with `top` opens above, one ending in `right`
 * aligns to the right edge.
 */
export function popoverPlacement(layout: unknown): Placement {
  const text = typeof layout === "string" ? layout : "";
  const side = text.startsWith("top") ? "top" : "bottom";
  return text.endsWith("right") ? `${side}-end` : `${side}-start`;
}
