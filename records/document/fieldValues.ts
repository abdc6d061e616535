// How the plain field editor turns record values into control values and
// back: numbers, dates, toggles, select options and read-only text.

import type { SelectOption } from "../config/types.ts";
import type { Section } from "../decode/schema.ts";
import { dayToIso, isoToDay } from "../fields/dates.ts";

export function isToggleOn(value: unknown): boolean {
  return value === true || value === "true";
}

/** A number field's value from its input text: null when emptied or not a number. */
export function numberFromInput(text: string): number | null {
  if (text.trim() === "") return null;
  const parsed = Number(text);
  return Number.isFinite(parsed) ? parsed : null;
}

const pad = (n: number) => String(n).padStart(2, "0");

/** The input's text for an ISO value: the local day, or the local day and time. */
export function dateToInput(value: unknown, withTime: boolean): string {
  if (!withTime) return isoToDay(value) ?? "";
  if (typeof value !== "string" || value === "") return "";
  const date = new Date(value);
  if (Number.isNaN(date.getTime())) return "";
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}T${pad(date.getHours())}:${pad(date.getMinutes())}`;
}

/**
 * The ISO value (UTC with milliseconds) for the input's text, or null when
 * emptied; a day alone is stored as 12:00 local time on it.
 */
export function dateFromInput(text: string, withTime: boolean): string | null {
  if (text === "") return null;
  if (!withTime) return dayToIso(text);
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? null : date.toISOString();
}

/** A select value as option text: an object with `_id` counts as that id. */
export function optionKey(value: unknown): string {
  const id = typeof value === "object" && value !== null && "_id" in value ? value._id : value;
  if (id === null || id === undefined) return "";
  if (typeof id === "string") return id;
  if (typeof id === "number" || typeof id === "boolean") return String(id);
  return JSON.stringify(id);
}

/** The section's options: its own, else the named shared list, else `section_options`. */
export function selectOptions(
  section: Section,
  globalSelects: Record<string, SelectOption[]>,
): SelectOption[] {
  const own = section.section_select_options;
  if (Array.isArray(own)) return own as SelectOption[];
  const shared = section.section_global_select;
  if (typeof shared === "string" && shared !== "") return globalSelects[shared] ?? [];
  const options = section.section_options;
  return Array.isArray(options) ? (options as SelectOption[]) : [];
}

/** A value as read-only text: a record by its title, lists joined, other objects as JSON. */
export function displayText(value: unknown): string {
  if (value === null || value === undefined) return "";
  if (typeof value === "string") return value;
  if (typeof value === "number" || typeof value === "boolean") return String(value);
  if (Array.isArray(value)) return value.map(displayText).join(", ");
  const record = value as Record<string, unknown>;
  for (const field of [
    "document_title",
    "zone_title",
    "location_display_name",
    "document_number",
  ]) {
    if (typeof record[field] === "string" && record[field] !== "") return record[field];
  }
  return JSON.stringify(value);
}
