// What the list sections, cards and the drag of rows build on: templates,
// money text and compute cells, and row identity with the edits of a list.
// Views in this folder and the document actions import from here.

export {
  pieceText,
  resolveDropTemplate,
  resolveHeaderDefaults,
  resolveRecordTemplate,
  resolveTextTemplate,
  resolveValueTemplate,
  type TemplateSources,
} from "./templates.ts";
export { droppedRow, type DropRule, type DroppedRow } from "./drop.ts";
export { computeText, computeValue, moneyText, NO_VALUE, numberOf } from "./money.ts";
export {
  appendRow,
  cardClasses,
  changeRow,
  headerStatusClass,
  listRows,
  newTempId,
  prependTempRow,
  removeRow,
  rowFieldStatuses,
  rowKey,
  rowStatus,
  rowStatusPrefix,
  setRowField,
  toggleRowInactive,
  transferCopy,
  withNewRows,
  withTempId,
  type CardState,
  type Row,
  type RowKey,
} from "./rows.ts";
