// Reading the server's answers to the configuration calls. Answers arrive as
// untyped JSON; these readers take the fields the client uses, with the
// documented fallbacks for absent ones, and never throw on a malformed field
// (a wrong type counts as absent).

import { withoutCardView } from "./lookupRules.ts";
import type {
  ColumnDef,
  FilterDoc,
  FilterFieldDef,
  HitDoc,
  LookupDoc,
  MenuDoc,
  ReportChoice,
  SelectOption,
  SortChoice,
  ViewType,
} from "./types.ts";

type Json = Record<string, unknown>;

export function isObject(value: unknown): value is Json {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function objectOr<T>(value: unknown, fallback: T): T {
  return isObject(value) ? (value as T) : fallback;
}

function arrayOf<T>(value: unknown): T[] {
  return Array.isArray(value) ? (value as T[]) : [];
}

function countOf(value: unknown): number | null {
  return typeof value === "number" && Number.isFinite(value) ? value : null;
}

function menuDocOf(value: unknown): MenuDoc | null {
  if (!isObject(value)) return null;
  return { ...value, menu_configs: arrayOf(value.menu_configs) };
}

/** The lookup document of an answer, or undefined when it has none. */
export function lookupDocOf(answer: unknown): LookupDoc | undefined {
  return isObject(answer) && isObject(answer.lookupDoc) ? answer.lookupDoc : undefined;
}

export interface UserConfig {
  menuDoc: MenuDoc | null;
  entityMap: Record<string, string>;
  defaultTZ: string | undefined;
  globalSelects: Record<string, SelectOption[]>;
  dropRules: Json;
  linkCount: number | null;
  reminderCount: number | null;
  flagCount: number | null;
  currentUserId: string | null;
  lookupDoc: LookupDoc | undefined;
}

/** The answer of `api/userConfig`. */
export function readUserConfig(answer: unknown): UserConfig {
  const a = objectOr<Json>(answer, {});
  const userId = a.currentUserId;
  return {
    menuDoc: menuDocOf(a.menuDoc),
    entityMap: objectOr(a.entityMap, {}),
    defaultTZ: typeof a.defaultTZ === "string" ? a.defaultTZ : undefined,
    globalSelects: objectOr(a.globalSelects, {}),
    dropRules: objectOr(a.dropRules, {}),
    linkCount: countOf(a.linkCount),
    reminderCount: countOf(a.reminderCount),
    flagCount: countOf(a.flagCount),
    currentUserId:
      typeof userId === "string" ? userId : typeof userId === "number" ? String(userId) : null,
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

/** The answer of `api/getLookup`. */
export function readLookupAnswer(answer: unknown): LookupAnswer {
  const a = objectOr<Json>(answer, {});
  const read: LookupAnswer = {
    lookupDoc: lookupDocOf(a) ?? {},
    filterDoc: objectOr(a.filterDoc, {}),
    tableColumns: arrayOf(a.tableColumns),
    tableFilters: arrayOf(a.tableFilters),
    tableSortings: arrayOf(a.tableSortings),
    tableReports: arrayOf(a.tableReports),
    vantleViewTypes: withoutCardView(arrayOf<ViewType>(a.vantleViewTypes).filter(isObject)),
  };
  if (isObject(a.results)) {
    const pages = a.results.hits_pages;
    read.results = {
      hits: arrayOf<HitDoc>(a.results.hits),
      hitsPages: typeof pages === "number" && Number.isFinite(pages) ? pages : 0,
    };
  }
  return read;
}
