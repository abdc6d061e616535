// A list shown as a table: one row per list row, no header row; a row can
// open the document it names, show whether that document is open, and be
// removed. A running time entry's duration counts up once a second.

import { useEffect, useState } from "react";
import { isRecord, listOf } from "../../client/decode/json.ts";
import { statusClass, type DifferenceMap } from "../document/rules.ts";
import { hasRunningEntry, tableCell } from "./cells.ts";
import { rowFieldStatuses, rowKey, rowStatus, type RowKey } from "./rows.ts";
import { useListServices } from "./services.tsx";
import { resolveValueTemplate } from "./templates.ts";

export interface RowsTableProps {
  /** The table schema: `section_table_columns`, `section_table_open`, `table_is_opened_id`. */
  table: Record<string, unknown>;
  rows: readonly unknown[];
  /** The list the rows come from, for their statuses. */
  listKey: string;
  statuses?: DifferenceMap | null | undefined;
  /** Given when rows can be removed. */
  onRemove?: ((key: RowKey) => void) | undefined;
}

function idOf(value: unknown): string | null {
  if (typeof value === "string" && value !== "") return value;
  if (typeof value === "number" && Number.isFinite(value)) return String(value);
  return null;
}

/** Whether a table's rows tick: it has a `live_duration` column and an entry runs. */
export function ticks(columns: readonly unknown[], rows: readonly unknown[]): boolean {
  return (
    columns.some((column) => isRecord(column) && column.section_type === "live_duration") &&
    hasRunningEntry(rows)
  );
}

export function RowsTable({ table, rows, listKey, statuses, onRemove }: RowsTableProps) {
  const { openBox, openIds, entityName, now, everySecond } = useListServices();
  const columns = listOf(table.section_table_columns);
  const live = ticks(columns, rows);
  // Each tick draws the table again with the time of that moment.
  const [, setTicks] = useState(0);
  useEffect(() => {
    if (!live) return;
    return everySecond(() => {
      setTicks((count) => count + 1);
    });
  }, [live, everySecond]);
  if (rows.length === 0) return null;
  const opener = isRecord(table.section_table_open) ? table.section_table_open : null;
  const context = { now: now(), entityName };
  return (
    <table className="ui-table lc-table">
      <tbody>
        {rows.map((row, index) => {
          const key = rowKey(row, index);
          const own = statusClass(rowStatus(statuses, listKey, row));
          const fields = own === null ? rowFieldStatuses(statuses, listKey, row) : {};
          const entity = opener ? idOf(resolveValueTemplate(opener.table_open_entity, row)) : null;
          const id = opener ? idOf(resolveValueTemplate(opener.table_open_key, row)) : null;
          const openedId =
            table.table_is_opened_id === undefined
              ? undefined
              : idOf(resolveValueTemplate(table.table_is_opened_id, row));
          // The first cell (the open button, else the first column) shows whether that document is open.
          const indicator =
            openedId === undefined
              ? []
              : [
                  "td-indicator",
                  openedId !== null && openIds.has(openedId) ? "td-indicator--open" : "",
                ].filter(Boolean);
          return (
            <tr key={key} className={own ?? undefined} data-row-key={key}>
              {entity !== null && id !== null && (
                <td className={["td-btn", ...indicator].join(" ")}>
                  <button
                    type="button"
                    aria-label="open"
                    onClick={() => {
                      openBox(entity, id);
                    }}
                  >
                    ↗
                  </button>
                </td>
              )}
              {columns.map((column, place) => {
                const spec = isRecord(column) ? column : {};
                const field = typeof spec.section_key === "string" ? spec.section_key : "";
                const cell = tableCell(column, row, context);
                const first = place === 0 && !(entity !== null && id !== null);
                const className = [...(first ? indicator : []), statusClass(fields[field]) ?? ""]
                  .filter(Boolean)
                  .join(" ");
                return (
                  <td key={place} className={className || undefined}>
                    {cell.kind === "text" ? (
                      cell.text
                    ) : (
                      <>
                        {cell.day}
                        <span className="lc-table__time">{cell.time}</span>
                      </>
                    )}
                  </td>
                );
              })}
              {onRemove && (
                <td className="lc-table__remove">
                  <button
                    type="button"
                    aria-label="remove"
                    onClick={() => {
                      onRemove(key);
                    }}
                  >
                    ×
                  </button>
                </td>
              )}
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
