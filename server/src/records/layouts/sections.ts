/**
 * Small builders for section definitions, so each entity's layout reads as a
 * list of fields rather than a wall of keys.
 */
export type Section = Record<string, unknown>;

interface Common {
  span?: number;
  readonly?: boolean;
  showIf?: Record<string, unknown>;
}

function common(opts: Common): Section {
  return {
    section_span: opts.span ?? 2,
    ...(opts.readonly ? { section_readonly: true } : {}),
    ...(opts.showIf ? { show_if: opts.showIf } : {}),
  };
}

export function field(type: string, key: string, label: string, opts: Common = {}): Section {
  return { section_type: type, section_key: key, section_label: label, ...common(opts) };
}

export const text = (key: string, label: string, opts?: Common) =>
  field("text_fragment", key, label, opts);
export const textarea = (key: string, label: string, opts?: Common) =>
  field("textarea_fragment", key, label, { span: 4, ...opts });
export const url = (key: string, label: string, opts?: Common) =>
  field("url_fragment", key, label, opts);
export const money = (key: string, label: string, opts?: Common) =>
  field("money_fragment", key, label, opts);
export const number = (key: string, label: string, opts?: Common) =>
  field("number_fragment", key, label, opts);
export const toggle = (key: string, label: string, opts?: Common) =>
  field("toggle_fragment", key, label, { span: 1, ...opts });

export function date(key: string, label: string, withTime: boolean, opts?: Common): Section {
  return { ...field("date_fragment", key, label, opts), section_with_time: withTime };
}

/** A select over a shared option list of the user configuration's `globalSelects`. */
export function select(key: string, label: string, globalList: string, opts?: Common): Section {
  return { ...field("select_fragment", key, label, opts), section_global_select: globalList };
}

export function autocomplete(
  key: string,
  label: string,
  entity: string,
  opts: Common & { parentKey?: string; disabledPlaceholder?: string } = {},
): Section {
  return {
    ...field("autocomplete_fragment", key, label, opts),
    section_entity: entity,
    section_new: true,
    ...(opts.parentKey
      ? {
          section_parent_id_key: opts.parentKey,
          section_disabled_placeholder: opts.disabledPlaceholder ?? "choose the parent first",
        }
      : {}),
  };
}

/** The tab bar over the list sections; the first tab opens by default. */
export function tabs(tabList: { label: string; value: string }[]): Section {
  return {
    section_type: "section_tabs",
    section_key: "meta__active_tab",
    section_span: 4,
    section_tabs: tabList.map(({ label, value }) => ({ tab_label: label, tab_value: value })),
    section_default_tab: tabList[0]?.value ?? null,
  };
}

export const sectionBreak = (): Section => ({ section_type: "section_break", section_span: 4 });

/**
 * A table of related records under a tab: rows that open the record they
 * stand for, and optionally a button that makes a new one for this record.
 * The rows are computed by the server; a save ignores them.
 */
export function relatedTable(
  listKey: string,
  entity: string,
  columns: { key: string; type?: string }[],
  newDefaults?: Record<string, unknown>,
): Section {
  return {
    section_type: "tab_fragment",
    section_list_key: listKey,
    section_span: 4,
    section_table_schema: {
      section_table_columns: columns.map((c) => ({
        section_key: c.key,
        section_type: c.type ?? "text",
      })),
      section_table_open: { table_open_entity: entity, table_open_key: "$_id" },
      table_is_opened_id: "$_id",
    },
    ...(newDefaults
      ? {
          section_list_fetch_id: {
            list_fetch_id_entity: entity,
            list_fetch_id_defaults: newDefaults,
          },
        }
      : {}),
  };
}

export function headerFetchId(label: string, entity: string, defaults: Record<string, unknown>) {
  return {
    header_menu_type: "menu_fetch_id",
    header_menu_label: label,
    header_menu_value: entity,
    header_menu_defaults: defaults,
  };
}

export const headerBreak = () => ({ header_menu_type: "menu_break" });

export const headerToggleInactive = (noun: string) => ({
  header_menu_type: "toggle_inactive",
  header_menu_labels: { active: `Remove ${noun}`, inactive: `Restore ${noun}` },
});
