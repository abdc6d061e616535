// The rules of the autocomplete field: what its section asks for, the parent
// that limits its search, what a chosen hit stores, and making a new record.
// No React, no DOM.

import type { Section } from "../decode/schema.ts";
import { valueAtPath } from "../document/rules.ts";
import { recordId, resultsDepth, type ResultsDepth, type SearchRecord } from "./searchHits.ts";

export const NEW_ERROR = "AutocompleteFragment new error:";

export interface HelperButton {
  label: string;
  key: string;
  value: unknown;
}

export interface AutocompleteSettings {
  entity: string;
  displayKey: string;
  /** Set when the search is limited to the children of another field's record. */
  parentKey: string | null;
  disabledPlaceholder: string;
  tags: string[];
  depth: ResultsDepth;
  canNew: boolean;
  helper: HelperButton | null;
}

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

function helperOf(raw: unknown): HelperButton | null {
  if (raw === null || typeof raw !== "object" || Array.isArray(raw)) return null;
  const button = raw as Record<string, unknown>;
  const key = text(button.section_button_key);
  if (key === "") return null;
  // The server spells the value's key `section_button_vale`.
  return { label: text(button.section_button_label), key, value: button.section_button_vale };
}

export function autocompleteSettings(section: Section): AutocompleteSettings {
  const tags = Array.isArray(section.section_search_tags)
    ? section.section_search_tags.filter((tag): tag is string => typeof tag === "string")
    : [];
  const parentKey = text(section.section_parent_id_key);
  return {
    entity: text(section.section_entity),
    displayKey: text(section.section_display_key) || "document_title",
    parentKey: parentKey === "" ? null : parentKey,
    disabledPlaceholder: text(section.section_disabled_placeholder),
    tags,
    depth: resultsDepth(section.section_results_depth),
    canNew: section.section_new === true,
    helper: helperOf(section.section_helper_button),
  };
}

/** The id of the parent record the search is limited to, or null when none is chosen. */
export function parentIdOf(record: unknown, parentKey: string): string | null {
  const id = recordId(valueAtPath(record, parentKey));
  return id === "" ? null : id;
}

/** A stored value as a chosen record, or null. */
export function chosenRecord(value: unknown): SearchRecord | null {
  return value !== null && typeof value === "object" && !Array.isArray(value)
    ? (value as SearchRecord)
    : null;
}

type Request = (path: string, body?: unknown) => Promise<unknown>;

/**
 * What choosing a hit stores: a hit naming its `document_model` is replaced
 * by the full record from the server; the hit itself when the answer has no
 * record or the request fails. Any other hit is stored as it is.
 */
export async function storedRecord(
  hit: SearchRecord | null,
  request: Request,
): Promise<SearchRecord | null> {
  if (hit === null) return null;
  const model = hit.document_model;
  if (typeof model !== "string" || model === "") return hit;
  try {
    const answer = await request("api/selectedDocument", {
      document_id: hit._id,
      document_model: model,
    });
    const doc = chosenRecord((answer as { doc?: unknown } | null)?.doc);
    return doc ?? hit;
  } catch {
    return hit;
  }
}

export interface NewRecordDeps {
  request: Request;
  openBox: (entity: string, documentId: string | number) => void;
  log: (prefix: string, error: unknown) => void;
}

/**
 * Makes a record of the entity and opens it. Single flight: a call while one
 * is under way does nothing.
 */
export function createNewRecord(): (entity: string, deps: NewRecordDeps) => Promise<void> {
  let running = false;
  return async (entity, { request, openBox, log }) => {
    if (running) return;
    running = true;
    try {
      const answer = await request("api/crudFetchId", { document: {}, entity });
      const id = (answer as { document_id?: unknown } | null)?.document_id;
      if (typeof id !== "string" && typeof id !== "number") {
        throw new Error("the answer holds no document_id");
      }
      openBox(entity, String(id));
    } catch (error) {
      log(NEW_ERROR, error);
    } finally {
      running = false;
    }
  };
}
