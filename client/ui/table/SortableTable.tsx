// The shared sortable table: header cells that cycle their column's sort,
// rows sorted on a copy, full-span columns drawn as extra rows, and lock
// icons from the locked documents.

import { useMemo, useState, type ReactNode } from "react";
import { LockIcon } from "../icons.tsx";
import { Tooltip } from "../Tooltip.tsx";
import { asText, nextSort, sortRows, valueAtPath, type SortState } from "./sorting.ts";
import "./sortable-table.css";

export interface SortableColumn<Row> {
  /** Dotted path of the value in a row. */
  key: string;
  label?: ReactNode;
  width?: number | string;
  align?: "right" | "center";
  sortable?: boolean;
  render?: (value: unknown, row: Row) => ReactNode;
  type?: "icon_lock";
  is_element?: boolean;
  /** Drawn as a full-width row under the row instead of a cell. */
  fullSpan?: boolean;
  display_key?: string;
}

export interface SortableTableProps<Row> {
  columns: readonly SortableColumn<Row>[];
  rows: readonly Row[];
  /** Dotted path of each row's key; `id` by default. */
  rowKey?: string;
  onRowClick?: (row: Row) => void;
  initialSort?: SortState | null;
  /** With `onSortChange`, the sort is the caller's (a table drawn in slices sorts as one). */
  sort?: SortState | null;
  onSortChange?: (sort: SortState | null) => void;
  hideHeader?: boolean;
  lockedDocs?: LockedIds;
}

/** Locked document ids (as text); a row whose `_id` is among them shows a lock. */
export type LockedIds = Readonly<Record<string, unknown>>;

function isBlank(value: unknown): boolean {
  return value === undefined || value === null || value === "" || value === false;
}

function plain(value: unknown): ReactNode {
  return value === undefined || value === null ? null : asText(value);
}

function cellOf<Row>(column: SortableColumn<Row>, row: Row, lockedDocs: LockedIds): ReactNode {
  const value = valueAtPath(row, column.key);
  if (column.type === "icon_lock") {
    const id = valueAtPath(row, "_id");
    return id !== undefined && Object.hasOwn(lockedDocs, asText(id)) ? <LockIcon /> : null;
  }
  if (column.render) return column.render(value, row);
  if (value !== null && typeof value === "object" && "tag_color" in value) {
    const tag = value as { tag_color: unknown; label?: unknown };
    return <span className={`os-tag os-bg--${asText(tag.tag_color)}`}>{plain(tag.label)}</span>;
  }
  return plain(value);
}

export function SortableTable<Row>({
  columns,
  rows,
  rowKey = "id",
  onRowClick,
  initialSort = null,
  sort: givenSort = null,
  onSortChange,
  hideHeader = false,
  lockedDocs = {},
}: SortableTableProps<Row>) {
  const [ownSort, setOwnSort] = useState<SortState | null>(initialSort);
  const sort = onSortChange ? givenSort : ownSort;
  const sorted = useMemo(() => sortRows(rows, sort), [rows, sort]);
  const cellColumns = columns.filter((column) => !column.fullSpan);
  const spanColumns = columns.filter((column) => column.fullSpan);
  const span = Math.max(cellColumns.length, 1);

  return (
    <table className="ui-table">
      {!hideHeader && (
        <thead>
          <tr>
            {cellColumns.map((column) => {
              const active = sort?.key === column.key ? sort.dir : null;
              return (
                <th
                  key={column.key}
                  style={{
                    width: column.width,
                    textAlign: column.align ?? undefined,
                  }}
                  className={column.sortable ? "ui-table__sortable" : undefined}
                  onClick={
                    column.sortable
                      ? () => {
                          if (onSortChange) onSortChange(nextSort(sort, column.key));
                          else setOwnSort((current) => nextSort(current, column.key));
                        }
                      : undefined
                  }
                >
                  {column.sortable ? (
                    <Tooltip text="Sort">
                      <span>
                        {column.label}
                        <span className={`ui-table__arrow${active === null ? " is-faint" : ""}`}>
                          {active === "asc" ? "↑" : active === "desc" ? "↓" : "–"}
                        </span>
                      </span>
                    </Tooltip>
                  ) : (
                    column.label
                  )}
                </th>
              );
            })}
          </tr>
        </thead>
      )}
      <tbody>
        {sorted.length === 0 && (
          <tr>
            <td colSpan={span} className="ui-table__empty">
              empty
            </td>
          </tr>
        )}
        {sorted.map((row, index) => {
          const keyValue = valueAtPath(row, rowKey);
          const key = keyValue === undefined ? String(index) : asText(keyValue);
          const extra = spanColumns
            .map((column) => ({
              key: column.key,
              content: column.render
                ? column.render(valueAtPath(row, column.key), row)
                : plain(valueAtPath(row, column.key)),
            }))
            .filter((item) => !isBlank(item.content));
          const hasCellValue = cellColumns.some(
            (column) => column.type === "icon_lock" || !isBlank(valueAtPath(row, column.key)),
          );
          const extraRows = extra.map((item) => (
            <tr key={`${key}-${item.key}`} className="ui-table-span-row">
              <td colSpan={span}>{item.content}</td>
            </tr>
          ));
          if (!hasCellValue && extra.length > 0) return extraRows;
          return [
            <tr
              key={key}
              className={onRowClick ? "ui-table__row--clickable" : undefined}
              onClick={
                onRowClick
                  ? () => {
                      onRowClick(row);
                    }
                  : undefined
              }
            >
              {cellColumns.map((column) => (
                <td key={column.key} style={{ textAlign: column.align ?? undefined }}>
                  {cellOf(column, row, lockedDocs)}
                </td>
              ))}
            </tr>,
            ...extraRows,
          ];
        })}
      </tbody>
    </table>
  );
}
