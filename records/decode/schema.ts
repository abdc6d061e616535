// The layout of a document window: the `workspaceSchema` inside a record's
// `box_config`, its section definitions and its calculations. The schema and
// each section stay open records (the section types read their own fields),
// but the fields named here are dropped when they have the wrong type, so a
// reader finds them either absent or as typed.

import {
  asRecord,
  isRecord,
  listOf,
  nonEmptyString,
  recordsOf,
  type JsonObject,
} from "../../client/decode/json.ts";

/** One section definition: a type, a key into the record and the type's own options. */
export interface Section {
  section_type?: string;
  /** A field name or dotted path into the record. */
  section_key?: string;
  section_label?: string;
  /** Columns the slot takes. */
  section_span?: number;
  section_readonly?: boolean;
  [field: string]: unknown;
}

/** The decoded `workspaceSchema`. */
export interface WorkspaceSchema {
  /** In display order; absent when the schema has no list of sections (the record then shows as JSON). */
  sections?: Section[];
  /** The calculation texts (see `calculationSources`); empty when there are none. */
  calculations: string[];
  /** Not empty when present. */
  header_title_class?: string;
  can_save?: boolean;
  can_files?: boolean;
  header_menu?: unknown[];
  [field: string]: unknown;
}

const SECTION_FIELD_TYPES: Record<string, "string" | "number" | "boolean"> = {
  section_type: "string",
  section_key: "string",
  section_label: "string",
  section_span: "number",
  section_readonly: "boolean",
};

/** A section definition with its common fields held to their types. */
function sectionOf(raw: JsonObject): Section {
  const fields = Object.entries(raw).filter(([field, value]) => {
    const type = SECTION_FIELD_TYPES[field];
    return type === undefined || typeof value === type;
  });
  return Object.fromEntries(fields);
}

/**
 * The calculation texts of a schema's `calculations`: a text directly or as
 * `calculation_fn` of an object, a function as its source; blank ones are
 * left out.
 */
export function calculationSources(calculations: unknown): string[] {
  const sources: string[] = [];
  for (const entry of listOf(calculations)) {
    const given = isRecord(entry) ? entry.calculation_fn : entry;
    const text =
      typeof given === "function" ? given.toString() : typeof given === "string" ? given : "";
    if (text.trim() !== "") sources.push(text);
  }
  return sources;
}

/**
 * The `workspaceSchema` of a box configuration, or null when the box
 * configuration is no object or has no schema object. Sections that are no
 * objects are left out.
 */
export function readWorkspaceSchema(boxConfig: unknown): WorkspaceSchema | null {
  const raw = asRecord(asRecord(boxConfig)?.workspaceSchema);
  if (raw === null) return null;
  const { sections, calculations, header_title_class, can_save, can_files, header_menu, ...rest } =
    raw;
  const schema: WorkspaceSchema = { ...rest, calculations: calculationSources(calculations) };
  if (Array.isArray(sections)) schema.sections = recordsOf(sections).map(sectionOf);
  const titleClass = nonEmptyString(header_title_class);
  if (titleClass !== undefined) schema.header_title_class = titleClass;
  if (typeof can_save === "boolean") schema.can_save = can_save;
  if (typeof can_files === "boolean") schema.can_files = can_files;
  if (Array.isArray(header_menu)) schema.header_menu = listOf(header_menu);
  return schema;
}

/** The window title's style class a box configuration names, or null. */
export function headerTitleClassOf(boxConfig: unknown): string | null {
  return readWorkspaceSchema(boxConfig)?.header_title_class ?? null;
}
