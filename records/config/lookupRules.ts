// The rules of the current lookup that need no server: which page a move
// goes to, what the page box's text means, which view style shows, how a
// pushed record merges into the page, the menu state and the flagged set.
// Pure functions over plain data; the configuration store calls them.

import type {
  FlaggedDocs,
  HitDoc,
  LookupDoc,
  MenuDoc,
  MenuSection,
  MenuState,
  ViewType,
} from "./types.ts";

export const TABLE_VIEW = "table_view";
/** Offered by servers for another client; never shown here. */
export const CARD_VIEW = "card_view";

/** The lookup's zero-based page: `lookup_page`, 0 when absent. */
export function lookupPage(lookup: LookupDoc): number {
  const page = lookup.lookup_page;
  return typeof page === "number" && Number.isInteger(page) && page >= 0 ? page : 0;
}

/** The page box's text for a lookup: its one-based page number. */
export function pageInputText(lookup: LookupDoc): string {
  return String(lookupPage(lookup) + 1);
}

/**
 * The page one move of `delta` (-1 or 1) goes to, or null when the move goes
 * nowhere: no pages, back from the first page, or past the last page.
 */
export function pagingTarget(lookup: LookupDoc, hitPages: number, delta: -1 | 1): number | null {
  if (hitPages === 0) return null;
  const page = lookupPage(lookup);
  if (delta < 0 && page === 0) return null;
  if (page + delta >= hitPages) return null;
  return page + delta;
}

export type TypedPage =
  /** Not a page of this lookup: put `text` (the current page) back in the box. */
  | { kind: "reset"; text: string }
  /** The page already shown: nothing to do. */
  | { kind: "stay" }
  /** Load this zero-based page. */
  | { kind: "go"; page: number };

/**
 * What the text typed in the page box asks for. Only the leading digits
 * count ("3rd" is page 3); the number is one-based and must lie within
 * 1..hitPages.
 */
export function typedPage(input: string, lookup: LookupDoc, hitPages: number): TypedPage {
  const number = Number.parseInt(input, 10);
  if (Number.isNaN(number) || number < 1 || number > hitPages) {
    return { kind: "reset", text: pageInputText(lookup) };
  }
  const target = number - 1;
  return target === lookupPage(lookup) ? { kind: "stay" } : { kind: "go", page: target };
}

/** The offered view styles without the card view. */
export function withoutCardView(types: readonly ViewType[]): ViewType[] {
  return types.filter((type) => type.vantle_view_style !== CARD_VIEW);
}

/**
 * The view style the lookup shows: the stored one (a stored card view counts
 * as the table view) when the entity offers it, else the first offered
 * style, else the table view.
 */
export function chooseViewStyle(lookup: LookupDoc, types: readonly ViewType[]): string {
  const stored = lookup.lookup_view_style === CARD_VIEW ? TABLE_VIEW : lookup.lookup_view_style;
  if (types.some((type) => type.vantle_view_style === stored) && typeof stored === "string") {
    return stored;
  }
  return types[0]?.vantle_view_style ?? TABLE_VIEW;
}

/**
 * Changes of records merged into the rows of the same `_id`, in one copy of
 * the page: a changed row keeps the fields its change lacks, and rows no
 * change names are kept as they were (the same objects). Returns `rows`
 * itself when no change names a row on the page, so callers can tell that
 * nothing changed.
 */
export function mergeTableRows(
  rows: HitDoc[],
  changes: ReadonlyMap<string, Record<string, unknown>>,
): HitDoc[] {
  let merged: HitDoc[] | null = null;
  let left = changes.size;
  for (let index = 0; index < rows.length && left > 0; index++) {
    const row = rows[index] as HitDoc;
    const change = changes.get(row._id);
    if (change === undefined) continue;
    merged ??= rows.slice();
    merged[index] = { ...row, ...change };
    left--;
  }
  return merged ?? rows;
}

/** The menu state for a menu document and the current lookup. */
export function menuStateOf(menuDoc: MenuDoc | null, lookup: LookupDoc): MenuState {
  if (menuDoc === null) {
    return { sections: [], currentSection: "", currentEntity: "", currentSectionTitle: "" };
  }
  const currentSection = lookup.lookup_section ?? "";
  const section = menuDoc.menu_configs.find((entry) => entry.menu_section === currentSection);
  return {
    sections: menuDoc.menu_configs,
    currentSection,
    currentEntity: lookup.lookup_entity ?? "",
    currentSectionTitle: section?.menu_section ?? "",
  };
}

/**
 * The lookup to open first after sign-in: the user's last lookup when it
 * names an entity; else the menu's default section with its default entity;
 * else the last lookup as it came (possibly none).
 */
export function chooseFirstLookup(
  lastLookup: LookupDoc | undefined,
  menuDoc: MenuDoc | null,
): LookupDoc | undefined {
  if (lastLookup?.lookup_entity) return lastLookup;
  if (menuDoc !== null) {
    const section: MenuSection | undefined = menuDoc.menu_configs.find(
      (entry) => entry.menu_section === menuDoc.menu_default_section,
    );
    if (section?.menu_section_default_entity) {
      return {
        lookup_section: section.menu_section,
        lookup_entity: section.menu_section_default_entity,
      };
    }
  }
  return lastLookup;
}

/** The flagged set of a page: every row whose `document_flagged` is true. */
export function flaggedFromRows(rows: readonly HitDoc[]): FlaggedDocs {
  const flagged: FlaggedDocs = {};
  for (const row of rows) {
    if (row.document_flagged === true) flagged[row._id] = true;
  }
  return flagged;
}

/**
 * A pushed change of flags merged into the previous set: a true value adds
 * the id, any other value removes it; ids not named stay as they were.
 */
export function mergeFlaggedDocs(
  previous: FlaggedDocs,
  update: Readonly<Record<string, unknown>>,
): FlaggedDocs {
  const removed = new Set(Object.keys(update).filter((id) => update[id] !== true));
  const next: FlaggedDocs = {};
  for (const id of Object.keys(previous)) if (!removed.has(id)) next[id] = true;
  for (const id of Object.keys(update)) if (update[id] === true) next[id] = true;
  return next;
}
