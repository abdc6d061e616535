// The row a card drop adds to the receiving record, by the drop rule that
// joins the two lists: a transfer rule adds a copy of the dragged row, a
// target rule builds a new row from its drop template. Either way the row
// is new to the target (no `_id`, a fresh `_tempId`, `temp` true) and goes
// first in the rule's list.

import { isRecord, nonEmptyString, type JsonObject } from "../../client/decode/json.ts";
import { resolveDropTemplate } from "./templates.ts";
import { transferCopy, withTempId, type Row } from "./rows.ts";

/** A drop rule as the session configuration gives it, once checked. */
export type DropRule =
  { kind: "transfer"; listKey: string } | { kind: "target"; listKey: string; defaults: JsonObject };

/** A rule of `dropRules`, or null when it names no list to receive the row. */
export function readDropRule(rule: unknown): DropRule | null {
  if (!isRecord(rule)) return null;
  const transfer = nonEmptyString(rule.drop_transfer_key);
  if (transfer !== undefined) return { kind: "transfer", listKey: transfer };
  const target = nonEmptyString(rule.drop_target_key);
  if (target === undefined) return null;
  const defaults = isRecord(rule.drop_target_defaults) ? rule.drop_target_defaults : {};
  return { kind: "target", listKey: target, defaults };
}

/** What a drop adds: the list to put it in, first, and the new row. */
export interface DroppedRow {
  listKey: string;
  row: Row;
}

/**
 * The row a drop adds under `rule`: `row` is the dragged row, `source` the
 * document it came from, `target` the receiving document's current data.
 */
export function droppedRow(
  rule: DropRule,
  row: Row,
  source: JsonObject | null,
  target: JsonObject | null,
): DroppedRow {
  if (rule.kind === "transfer") return { listKey: rule.listKey, row: transferCopy(row) };
  const built = resolveDropTemplate(rule.defaults, { self: row, source, target });
  delete built._id;
  return { listKey: rule.listKey, row: { ...withTempId(built), temp: true } };
}
