// The row a card drop adds to the receiving record, by the drop rule that
// joins the two lists: a transfer rule adds a copy of the dragged row, a
// target rule builds a new row from its drop template. Either way the row
// is new to the target (no `_id`, a fresh `_tempId`, `temp` true) and goes
// first in the rule's list.

import type { JsonObject } from "../../client/decode/json.ts";
import { resolveDropTemplate } from "./templates.ts";
import { newTempId, transferCopy, type Row } from "./rows.ts";

/** A drop rule as the session configuration gives it, once checked (`records/config/dropRules.ts`). */
export type DropRule =
  { kind: "transfer"; listKey: string } | { kind: "target"; listKey: string; defaults: JsonObject };

/** What a drop adds: the list to put it in, first, and the new row. */
export interface DroppedRow {
  listKey: string;
  row: Row;
}

/**
 * The row a drop adds under `rule`: `row` is the dragged row, `source` the
 * document it came from, `target` the receiving document's current data;
 * `tempId` the new row's `_tempId` (a fresh one when not given).
 */
export function droppedRow(
  rule: DropRule,
  row: Row,
  source: JsonObject | null,
  target: JsonObject | null,
  tempId: string = newTempId(),
): DroppedRow {
  if (rule.kind === "transfer") {
    return { listKey: rule.listKey, row: { ...transferCopy(row), _tempId: tempId } };
  }
  const built = resolveDropTemplate(rule.defaults, { self: row, source, target });
  delete built._id;
  return { listKey: rule.listKey, row: { ...built, _tempId: tempId, temp: true } };
}
