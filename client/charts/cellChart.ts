// The cell chart's content: each column shows exactly `gridRows` cells (12
// when the count is absent or not a whole positive number), taken from the
// start of its list, padded with empty cells and sorted so the empty cells
// come first (top) and the strongest gather at the bottom.

/** A cell's level: 0 empty, 1 mid, 2 strong. */
export type CellLevel = 0 | 1 | 2;

export const DEFAULT_GRID_ROWS = 12;

export interface CellColumn {
  cells?: readonly unknown[] | undefined;
  label?: string | undefined;
  month?: string | undefined;
}

/** The rows per column: a whole positive count, else 12. */
export function gridRowsOf(rows: unknown): number {
  return typeof rows === "number" && Number.isInteger(rows) && rows > 0 ? rows : DEFAULT_GRID_ROWS;
}

/** A value as a level; anything but 1 or 2 is empty. */
export function cellLevel(value: unknown): CellLevel {
  return value === 1 || value === 2 ? value : 0;
}

/** A column's cells from top to bottom. */
export function columnCells(cells: readonly unknown[] | undefined, gridRows: number): CellLevel[] {
  const levels = (cells ?? []).slice(0, gridRows).map(cellLevel);
  while (levels.length < gridRows) levels.push(0);
  return levels.sort((a, b) => a - b);
}

/** The text under a column: its label, else its month, upper-case. */
export function columnLabel(column: CellColumn): string {
  return (column.label ?? column.month ?? "").toUpperCase();
}
