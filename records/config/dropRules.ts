// Drop rules between open documents: which list of a target record receives
// a card dragged from a list of a source record, and what row it gets. The
// configuration sends them as source entity, then source list field, then
// target entity, then a rule:
//
//   {drop_transfer_key: list}          the dragged row itself is added
//   {drop_target_key: list,
//    drop_target_defaults: template}   a new row is built from the template
//
// Target rules are compiled once per `dropRules` object into row builders;
// transfer rules stay as they are. A rule that is neither (no list name, a
// template that is no object) is left out, so a drop on it does nothing.

import { readPath } from "../../client/decode/fieldPath.ts";
import { asRecord, isRecord, nonEmptyString, type JsonObject } from "../../client/decode/json.ts";
import { readWorkspaceSchema } from "../decode/schema.ts";
import { DEFAULT_TAB_KEY, tabSection } from "../document/rules.ts";
import type { DocRecord } from "../workspace/types.ts";

/** The three records a drop template reads. */
export interface DropScope {
  /** The dragged row. */
  self: unknown;
  /** The document the row was dragged from. */
  source: unknown;
  /** The target document's current data. */
  target: unknown;
}

export type DropRule =
  | { kind: "transfer"; listKey: string }
  | { kind: "target"; listKey: string; build: (scope: DropScope) => DocRecord };

/** Compiled rules: the rule for a (source entity, source list, target entity), or null. */
export type DropRuleBook = (
  sourceEntity: string,
  sourceField: string,
  targetEntity: string,
) => DropRule | null;

/**
 * One value of a drop template: `$target.` and `$source.` texts read the
 * path that follows in that record, another `$` text reads the path in the
 * dragged row, a list is resolved element by element, anything else is
 * itself. A missing or refused path gives undefined.
 */
export function resolveDropValue(value: unknown, scope: DropScope): unknown {
  if (Array.isArray(value)) return value.map((element) => resolveDropValue(element, scope));
  if (typeof value !== "string" || !value.startsWith("$")) return value;
  if (value.startsWith("$target.")) return readPath(scope.target, value.slice("$target.".length));
  if (value.startsWith("$source.")) return readPath(scope.source, value.slice("$source.".length));
  return readPath(scope.self, value.slice(1));
}

/** The row a drop template builds; fields whose path is missing are left out. */
export function resolveDropTemplate(template: JsonObject, scope: DropScope): DocRecord {
  const row: DocRecord = {};
  for (const [field, value] of Object.entries(template)) {
    const resolved = resolveDropValue(value, scope);
    if (resolved !== undefined) row[field] = resolved;
  }
  return row;
}

function compileRule(raw: unknown): DropRule | null {
  const rule = asRecord(raw);
  if (rule === null) return null;
  const transferKey = nonEmptyString(rule.drop_transfer_key);
  if (transferKey !== undefined) return { kind: "transfer", listKey: transferKey };
  const targetKey = nonEmptyString(rule.drop_target_key);
  const template = rule.drop_target_defaults ?? {};
  if (targetKey === undefined || !isRecord(template)) return null;
  return {
    kind: "target",
    listKey: targetKey,
    build: (scope) => resolveDropTemplate(template, scope),
  };
}

/** Compiles the configuration's `dropRules` (anything that is no object gives no rules). */
export function compileDropRules(dropRules: unknown): DropRuleBook {
  const rules = new Map<string, DropRule>();
  // Keyed by the three names joined with a character no field name holds.
  const keyOf = (a: string, b: string, c: string) => `${a}\u0000${b}\u0000${c}`;
  for (const [sourceEntity, lists] of Object.entries(asRecord(dropRules) ?? {})) {
    for (const [sourceField, targets] of Object.entries(asRecord(lists) ?? {})) {
      for (const [targetEntity, raw] of Object.entries(asRecord(targets) ?? {})) {
        const rule = compileRule(raw);
        if (rule !== null) rules.set(keyOf(sourceEntity, sourceField, targetEntity), rule);
      }
    }
  }
  return (sourceEntity, sourceField, targetEntity) =>
    rules.get(keyOf(sourceEntity, sourceField, targetEntity)) ?? null;
}

/**
 * A compiler that keeps the last result: the rules are compiled again only
 * when it is handed a different `dropRules` object than the last time.
 */
export function dropRulesCompiler(): (dropRules: unknown) => DropRuleBook {
  let last: { dropRules: unknown; book: DropRuleBook } | null = null;
  return (dropRules) => {
    if (last === null || last.dropRules !== dropRules) {
      last = { dropRules, book: compileDropRules(dropRules) };
    }
    return last.book;
  };
}

/**
 * A fresh id for a row the client adds, until the server gives it an `_id`
 * on save. Built from `getRandomValues`, which a page served outside a
 * secure context also has (unlike `randomUUID`).
 */
export function newTempId(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, "0")).join("");
}

/**
 * The row a drop adds in front of the target's list (applied with
 * `prependData`: a local, unsaved edit). A transferred row is a copy without
 * the source row's `_id` (two records must never share a row id; the server
 * gives it one on save); fields that point at other records are kept. Every
 * dropped row is `temp` with a fresh `_tempId`.
 */
export function dropRow(
  rule: DropRule,
  scope: DropScope,
  tempId: string = newTempId(),
): { listKey: string; row: DocRecord } {
  let row: DocRecord;
  if (rule.kind === "transfer") {
    row = { ...asRecord(scope.self) };
    delete row._id;
  } else {
    row = rule.build(scope);
  }
  return { listKey: rule.listKey, row: { ...row, _tempId: tempId, temp: true } };
}

/**
 * The change that shows the list `listKey` in a target window: its first tab
 * bar's field (`section_key`, else `meta__active_tab`) set to the list name,
 * or null when the layout has no tab bar. Applied with `updateData`, as
 * server truth, so the switch is not an unsaved change.
 */
export function dropTabPatch(boxConfig: unknown, listKey: string): DocRecord | null {
  const sections = readWorkspaceSchema(boxConfig)?.sections ?? [];
  const tabs = tabSection(sections);
  if (tabs === null) return null;
  const key = nonEmptyString(tabs.section_key) ?? DEFAULT_TAB_KEY;
  return { [key]: listKey };
}
