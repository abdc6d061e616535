// What the list sections, cards and the drag of rows build on: templates,
// money text and compute cells, and row identity with the edits of a list.
// The document actions import from here; the views of this folder
// (`ListSectionView` and what it draws) are imported by the document view.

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
  sameRowFields,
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
export {
  cellSpanClass,
  durationText,
  fixedCellText,
  hasRunningEntry,
  isRowDraggable,
  readOnlyCellText,
  tableCell,
  type TableCell,
} from "./cells.ts";
export { createListEditor, dragStartOf, ghostLine, type ListEditor } from "./listEditor.ts";
