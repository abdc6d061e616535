// Shapes of the session configuration: what `api/userConfig` and the lookup
// calls answer, and the state the configuration keeps. Server documents are
// open records: the client reads the named fields and passes the rest back
// untouched.

/** One entry of a menu section: an entity and its label. */
export interface MenuEntity {
  menu_entity: string;
  menu_title: string;
}

/** One titled section of the lookup menu. */
export interface MenuSection {
  menu_section: string;
  menu_section_entities: MenuEntity[];
  menu_section_default_entity?: string;
}

/** The user's menu of lookups. */
export interface MenuDoc {
  menu_default_section?: string;
  menu_configs: MenuSection[];
}

/** Derived from the menu document and the current lookup document. */
export interface MenuState {
  sections: MenuSection[];
  currentSection: string;
  currentEntity: string;
  currentSectionTitle: string;
}

/**
 * The server-stored query of the current lookup. The client changes at most
 * `lookup_page` and sends everything else back as it came.
 */
export interface LookupDoc {
  _id?: string;
  lookup_section?: string;
  lookup_entity?: string;
  /** Zero-based page; absent means 0. */
  lookup_page?: number;
  lookup_view_style?: string;
  [field: string]: unknown;
}

/** Filter values by the filter field's `section_key`, plus the sort choice. */
export interface FilterDoc {
  lookup_sort_key?: string;
  lookup_sort_direction?: 1 | -1;
  [sectionKey: string]: unknown;
}

/** A row of the current page; every row has `_id`. */
export interface HitDoc {
  _id: string;
  [field: string]: unknown;
}

export interface SortChoice {
  sort_key: string;
  sort_label: string;
}

/** A report of the toolbar menu, or a separator (`type` `action_break`, or the name `report_break`). */
export interface ReportChoice {
  report_name?: string;
  report_title?: string;
  [field: string]: unknown;
}

export interface ViewType {
  vantle_view_style: string;
  vantle_view_label: string;
}

/** Column and filter field definitions belong to the lookup view; kept as they come. */
export type ColumnDef = Record<string, unknown>;
export type FilterFieldDef = Record<string, unknown>;

/** An option of a shared select list. */
export interface SelectOption {
  select_value: unknown;
  select_label: string;
}

/** Lock entries belong to the lock tool; kept as they come. */
export type LockedDocs = Record<string, unknown>;
/** Flagged document ids (as text) mapped to true. */
export type FlaggedDocs = Record<string, true>;

/** Everything views read from the session configuration. */
export interface ConfigState {
  menuDoc: MenuDoc | null;
  entityMap: Record<string, string>;
  /** IANA zone name; replaced by the server's value as it comes, even when absent. */
  defaultTZ: string | undefined;
  globalSelects: Record<string, SelectOption[]>;
  dropRules: Record<string, unknown>;
  linkCount: number | null;
  reminderCount: number | null;
  flagCount: number | null;
  currentUserId: string | null;

  menuState: MenuState;

  lookupDoc: LookupDoc;
  filterDoc: FilterDoc;
  hitDocs: HitDoc[];
  hitPages: number;
  hitNotFound: boolean;
  tableColumns: ColumnDef[];
  tableFilters: FilterFieldDef[];
  tableSortings: SortChoice[];
  tableReports: ReportChoice[];
  vantleViewTypes: ViewType[];
  currentViewStyle: string;
  currentPageInput: string;
  loadingMain: boolean;

  lockedDocs: LockedDocs;
  flaggedDocs: FlaggedDocs;
}
