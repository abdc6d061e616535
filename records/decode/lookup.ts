// The answers of the session configuration's calls: the user's configuration
// (`api/userConfig`) and the lookup calls (`api/getLookup`, `api/pageLookup`,
// `api/updateLookup`, `api/setLookupViewStyle`). Each reader takes the fields
// the client uses, with the documented fallbacks for absent ones, and never
// throws: a field of the wrong type counts as absent, and a list keeps only
// the entries it can read. The lookup and filter documents are sent back to
// the server, so they stay exactly as they came.

import {
  asRecord,
  countOf,
  isRecord,
  nonEmptyString,
  recordsOf,
  stringOf,
  textOf,
  type JsonObject,
} from "../../client/decode/json.ts";
import { withoutCardView } from "../config/lookupRules.ts";
import type {
  ColumnDef,
  FilterDoc,
  FilterFieldDef,
  HitDoc,
  LookupDoc,
  MenuDoc,
  MenuEntity,
  MenuSection,
  ReportChoice,
  SelectOption,
  SortChoice,
  ViewType,
} from "../config/types.ts";

function menuEntityOf(raw: JsonObject): MenuEntity {
  return {
    ...raw,
    menu_entity: stringOf(raw.menu_entity) ?? "",
    menu_title: stringOf(raw.menu_title) ?? "",
  };
}

function menuSectionOf(raw: JsonObject): MenuSection {
  const { menu_section_default_entity: defaultEntity, ...rest } = raw;
  const section: MenuSection = {
    ...rest,
    menu_section: stringOf(raw.menu_section) ?? "",
    menu_section_entities: recordsOf(raw.menu_section_entities).map(menuEntityOf),
  };
  const entity = stringOf(defaultEntity);
  if (entity !== undefined) section.menu_section_default_entity = entity;
  return section;
}

function menuDocOf(value: unknown): MenuDoc | null {
  if (!isRecord(value)) return null;
  const { menu_default_section: defaultSection, ...rest } = value;
  const menu: MenuDoc = { ...rest, menu_configs: recordsOf(value.menu_configs).map(menuSectionOf) };
  const section = stringOf(defaultSection);
  if (section !== undefined) menu.menu_default_section = section;
  return menu;
}

/** The entries of an object whose values are texts. */
function textsByName(value: unknown): Record<string, string> {
  const texts: Record<string, string> = {};
  for (const [name, text] of Object.entries(asRecord(value) ?? {})) {
    if (typeof text === "string") texts[name] = text;
  }
  return texts;
}

/** Shared select lists by name: each a list of options with a text label. */
function selectListsOf(value: unknown): Record<string, SelectOption[]> {
  const lists: Record<string, SelectOption[]> = {};
  for (const [name, list] of Object.entries(asRecord(value) ?? {})) {
    if (!Array.isArray(list)) continue;
    lists[name] = recordsOf(list).map((option) => ({
      ...option,
      select_value: option.select_value,
      select_label: textOf(option.select_label) ?? "",
    }));
  }
  return lists;
}

/** The lookup document of an answer, or undefined when it has none. */
export function lookupDocOf(answer: unknown): LookupDoc | undefined {
  return asRecord(asRecord(answer)?.lookupDoc) ?? undefined;
}

export interface UserConfig {
  menuDoc: MenuDoc | null;
  entityMap: Record<string, string>;
  defaultTZ: string | undefined;
  globalSelects: Record<string, SelectOption[]>;
  dropRules: JsonObject;
  linkCount: number | null;
  reminderCount: number | null;
  flagCount: number | null;
  currentUserId: string | null;
  lookupDoc: LookupDoc | undefined;
}

/** The answer of `api/userConfig`. */
export function readUserConfig(answer: unknown): UserConfig {
  const a = asRecord(answer) ?? {};
  return {
    menuDoc: menuDocOf(a.menuDoc),
    entityMap: textsByName(a.entityMap),
    defaultTZ: stringOf(a.defaultTZ),
    globalSelects: selectListsOf(a.globalSelects),
    dropRules: asRecord(a.dropRules) ?? {},
    linkCount: countOf(a.linkCount),
    reminderCount: countOf(a.reminderCount),
    flagCount: countOf(a.flagCount),
    currentUserId: textOf(a.currentUserId) ?? null,
    lookupDoc: lookupDocOf(a),
  };
}

export interface LookupAnswer {
  lookupDoc: LookupDoc;
  filterDoc: FilterDoc;
  tableColumns: ColumnDef[];
  tableFilters: FilterFieldDef[];
  tableSortings: SortChoice[];
  tableReports: ReportChoice[];
  vantleViewTypes: ViewType[];
  /** Absent when the answer carries no `results`: the page then stays empty. */
  results?: { hits: HitDoc[]; hitsPages: number };
}

function sortChoicesOf(value: unknown): SortChoice[] {
  return recordsOf(value).flatMap((raw) => {
    const key = nonEmptyString(raw.sort_key);
    return key === undefined ? [] : [{ sort_key: key, sort_label: stringOf(raw.sort_label) ?? "" }];
  });
}

function reportChoicesOf(value: unknown): ReportChoice[] {
  return recordsOf(value).map((raw) => {
    const { report_name: name, report_title: title, ...rest } = raw;
    const report: ReportChoice = rest;
    if (typeof name === "string") report.report_name = name;
    if (typeof title === "string") report.report_title = title;
    return report;
  });
}

function viewTypesOf(value: unknown): ViewType[] {
  return recordsOf(value).flatMap((raw) => {
    const style = nonEmptyString(raw.vantle_view_style);
    if (style === undefined) return [];
    return [{ vantle_view_style: style, vantle_view_label: stringOf(raw.vantle_view_label) ?? "" }];
  });
}

/** The rows of a page: every object with a text `_id`. */
function hitsOf(value: unknown): HitDoc[] {
  return recordsOf(value).filter((row): row is HitDoc => nonEmptyString(row._id) !== undefined);
}

/** The answer of `api/getLookup`. */
export function readLookupAnswer(answer: unknown): LookupAnswer {
  const a = asRecord(answer) ?? {};
  const read: LookupAnswer = {
    lookupDoc: lookupDocOf(a) ?? {},
    filterDoc: asRecord(a.filterDoc) ?? {},
    tableColumns: recordsOf(a.tableColumns),
    tableFilters: recordsOf(a.tableFilters),
    tableSortings: sortChoicesOf(a.tableSortings),
    tableReports: reportChoicesOf(a.tableReports),
    vantleViewTypes: withoutCardView(viewTypesOf(a.vantleViewTypes)),
  };
  const results = asRecord(a.results);
  if (results !== null) {
    read.results = { hits: hitsOf(results.hits), hitsPages: countOf(results.hits_pages) ?? 0 };
  }
  return read;
}

/** Whether an `api/updateLookup` answer says the filter changed nothing (`no_changes`). */
export function changedNothing(answer: unknown): boolean {
  return asRecord(answer)?.no_changes === true;
}
