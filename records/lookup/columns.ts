// The columns of the lookup table for a pane width: which show, and what
// each header and cell needs (kind, class, widths). Computed once per
// columns and pane width, never per row.

import type { ColumnDef } from "../config/types.ts";
import {
  columnClass,
  columnKind,
  columnLabel,
  DEFAULT_CELL_WIDTH,
  isNarrowPane,
  type ColumnKind,
} from "./cellRules.ts";

/** A column shows unless the pane is known to be narrower than its `tile_table_hide_width`. */
export function isColumnVisible(column: ColumnDef, paneWidth: number | null): boolean {
  const hideWidth = column.tile_table_hide_width;
  if (typeof hideWidth !== "number" || paneWidth === null) return true;
  return paneWidth >= hideWidth;
}

export interface TableColumn {
  /** Stable React key: the position among all columns. */
  id: string;
  def: ColumnDef;
  label: string;
  kind: ColumnKind;
  /** `is-icon-col`, `is-next-contact-col`, or "" for plain columns. */
  className: string;
  /** Header width of plain columns (`table_column_width`, else `auto`); null for classed ones. */
  headerWidth: string | null;
  /** Cell clip width in pixels of plain columns; null for classed ones. */
  cellMaxWidth: number | null;
}

function pixelWidth(width: unknown): number {
  if (typeof width === "number" && Number.isFinite(width)) return width;
  if (typeof width === "string") {
    const parsed = Number.parseFloat(width);
    if (Number.isFinite(parsed)) return parsed;
  }
  return DEFAULT_CELL_WIDTH;
}

// Per column list, the built lists by layout signature: a pane width that
// shows the same columns in the same way gives the very same list, so rows
// that take it do not re-render while a pane is resized.
const built = new WeakMap<readonly ColumnDef[], Map<string, TableColumn[]>>();

/**
 * The visible columns for a pane width, with their classes and widths. Two
 * widths with the same visible columns and the same narrowness give the
 * same list (the same object).
 */
export function tableColumnsFor(
  columns: readonly ColumnDef[],
  paneWidth: number | null,
): TableColumn[] {
  const signature =
    columns.map((def) => (isColumnVisible(def, paneWidth) ? "1" : "0")).join("") +
    (isNarrowPane(paneWidth) ? "n" : "w");
  let byLayout = built.get(columns);
  if (!byLayout) {
    byLayout = new Map();
    built.set(columns, byLayout);
  }
  const known = byLayout.get(signature);
  if (known) return known;
  const made = buildColumns(columns, paneWidth);
  byLayout.set(signature, made);
  return made;
}

function buildColumns(columns: readonly ColumnDef[], paneWidth: number | null): TableColumn[] {
  const out: TableColumn[] = [];
  columns.forEach((def, index) => {
    if (!isColumnVisible(def, paneWidth)) return;
    const kind = columnKind(def);
    const className = columnClass(kind, paneWidth);
    const width = def.table_column_width;
    out.push({
      id: String(index),
      def,
      label: columnLabel(def),
      kind,
      className,
      headerWidth:
        className === ""
          ? typeof width === "number"
            ? `${width}px`
            : typeof width === "string" && width !== ""
              ? width
              : "auto"
          : null,
      cellMaxWidth: className === "" ? pixelWidth(width) : null,
    });
  });
  return out;
}
