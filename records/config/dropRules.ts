// Drop rules between open documents: which list of a target record receives
// a card dragged from a list of a source record, and what row it gets. The
// configuration sends them as source entity, then source list field, then
// target entity, then a rule:
//
//   {drop_transfer_key: list}          the dragged row itself is added
//   {drop_target_key: list,
//    drop_target_defaults: template}   a new row is built from the template
//
// Rules are compiled once per `dropRules` object; the rows they add are built
// by `records/lists/drop.ts` (the drop template and the transfer copy). A rule that is neither (no list name, a
// template that is no object) is left out, so a drop on it does nothing.

import { asRecord, isRecord, nonEmptyString } from "../../client/decode/json.ts";
import { readWorkspaceSchema } from "../decode/schema.ts";
import { DEFAULT_TAB_KEY, tabSection } from "../document/rules.ts";
import { droppedRow, type DropRule } from "../lists/drop.ts";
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

export type { DropRule };

/** Compiled rules: the rule for a (source entity, source list, target entity), or null. */
export type DropRuleBook = (
  sourceEntity: string,
  sourceField: string,
  targetEntity: string,
) => DropRule | null;

function compileRule(raw: unknown): DropRule | null {
  const rule = asRecord(raw);
  if (rule === null) return null;
  const transferKey = nonEmptyString(rule.drop_transfer_key);
  if (transferKey !== undefined) return { kind: "transfer", listKey: transferKey };
  const targetKey = nonEmptyString(rule.drop_target_key);
  const template = rule.drop_target_defaults ?? {};
  if (targetKey === undefined || !isRecord(template)) return null;
  return { kind: "target", listKey: targetKey, defaults: template };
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
 * The row a drop adds in front of the target's list (applied with
 * `prependData`: a local, unsaved edit). A transferred row is a copy without
 * the source row's `_id` (two records must never share a row id; the server
 * gives it one on save); fields that point at other records are kept. Every
 * dropped row is `temp` with a fresh `_tempId`.
 */
export function dropRow(
  rule: DropRule,
  scope: DropScope,
  tempId?: string,
): { listKey: string; row: DocRecord } {
  return droppedRow(
    rule,
    asRecord(scope.self) ?? {},
    asRecord(scope.source),
    asRecord(scope.target),
    tempId,
  );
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
