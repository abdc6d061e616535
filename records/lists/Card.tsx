// A card: one row of a list (or the one object of a single card) with its
// header (plus icon or drag handle, header items, remove button), its cells
// in the card's columns, and the tables inside it. `ListCard` is the card of
// a list row, drawn again only when its own row or marks change.

import { memo, useCallback, useEffect, useState, type ReactNode } from "react";
import { noteCardRender } from "./renderCount.ts";
import { listOf, recordsOf } from "../../client/decode/json.ts";
import type { Section } from "../decode/schema.ts";
import { passesShowIf, statusClass, type DifferenceMap } from "../document/rules.ts";
import type { LotDragStart } from "../../collab/index.ts";
import { CardCell } from "./CardCell.tsx";
import { cellSpanClass, isRowDraggable } from "./cells.ts";
import { DragHandle } from "./DragHandle.tsx";
import { HeaderItem } from "./HeaderItem.tsx";
import {
  cardClasses,
  headerStatusClass,
  listRows,
  removeRow,
  rowFieldStatuses,
  rowStatus,
  sameRowFields,
  type Row,
  type RowKey,
} from "./rows.ts";
import { RowsTable } from "./RowsTable.tsx";

const NO_STATUSES: DifferenceMap = {};

export interface CardFrameProps {
  schema: Record<string, unknown>;
  row: Row;
  columns: number;
  className: string;
  headerClass: string | null;
  /** The plus icon or the drag handle. */
  lead: ReactNode;
  /** The remove button, when shown. */
  remove: { inactive: boolean; onClick: () => void } | null;
  statuses: DifferenceMap;
  /** Cells show (the row is not removed). */
  body: boolean;
  readOnly: boolean;
  onCell: (path: string, value: unknown) => void;
  inner?: ReactNode;
  /** The row's identity in its list, for tests and the drag. */
  dataKey?: string | undefined;
}

function shownItems(list: unknown, row: Row): Record<string, unknown>[] {
  return recordsOf(list).filter((item) => passesShowIf(item.show_if, row));
}

export function CardFrame(props: CardFrameProps) {
  const { schema, row, columns, statuses, remove } = props;
  const cells = recordsOf(schema.card_sections) as Section[];
  const shown = cells.filter((cell) => passesShowIf(cell.show_if, row));
  return (
    <div className={props.className} data-row-key={props.dataKey}>
      <div className={["lc__header", props.headerClass ?? ""].filter(Boolean).join(" ")}>
        <div className="lc__header-left">
          {props.lead}
          {shownItems(schema.card_header_left, row).map((item, index) => (
            <HeaderItem key={index} item={item} source={row} statuses={statuses} />
          ))}
        </div>
        <div className="lc__header-right">
          {shownItems(schema.card_header_right, row).map((item, index) => (
            <HeaderItem key={index} item={item} source={row} statuses={statuses} />
          ))}
          {remove && (
            <button
              type="button"
              className="lc__remove"
              aria-label={remove.inactive ? "restore" : "remove"}
              title={remove.inactive ? "restore" : "remove"}
              onClick={remove.onClick}
            >
              {remove.inactive ? "+" : "×"}
            </button>
          )}
        </div>
      </div>
      {props.body && shown.length > 0 && (
        <div
          className="lc__body"
          style={{ gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))` }}
        >
          {shown.map((cell, index) => {
            const key = typeof cell.section_key === "string" ? cell.section_key : "";
            const classes = [
              "lc__cell",
              cellSpanClass(cell.section_span, columns),
              key === "" ? null : statusClass(statuses[key]),
            ];
            return (
              <div key={index} className={classes.filter(Boolean).join(" ")}>
                <CardCell cell={cell} row={row} readOnly={props.readOnly} onChange={props.onCell} />
              </div>
            );
          })}
        </div>
      )}
      {props.inner}
    </div>
  );
}

export interface ListCardProps {
  row: Row;
  rowKey: RowKey;
  schema: Record<string, unknown>;
  listKey: string;
  columns: number;
  readOnly: boolean;
  differences: DifferenceMap | null | undefined;
  /** The document `card_is_opened_id` names is open. */
  opened: boolean;
  innerTables: boolean;
  /** Writes a value at a dotted path of the row `key` names. */
  onField: (key: RowKey, path: string, value: unknown) => void;
  /** Flips the row's `inactive`. */
  onToggle: (key: RowKey) => void;
  /** What a drag of the row carries. */
  dragOf: (row: Row) => LotDragStart;
}

export function ListCard(props: ListCardProps) {
  useEffect(noteCardRender);
  const { row, rowKey: key, schema, listKey, columns, readOnly, differences, onField } = props;
  const { onToggle, dragOf } = props;
  const [dragging, setDragging] = useState(false);
  const onCell = useCallback(
    (path: string, value: unknown) => {
      onField(key, path, value);
    },
    [onField, key],
  );
  const onInner = useCallback(
    (list: string, removed: RowKey) => {
      onField(key, list, removeRow(listRows(row, list), removed));
    },
    [onField, key, row],
  );
  const statuses = differences ? rowFieldStatuses(differences, listKey, row) : NO_STATUSES;
  const inactive = row.inactive === true;
  const lead =
    row.temp === true ? (
      <span className="lc__plus" aria-label="new">
        +
      </span>
    ) : isRowDraggable(schema.card_draggable, row, readOnly) ? (
      <DragHandle start={() => dragOf(row)} onDragging={setDragging} />
    ) : null;
  const remove =
    readOnly || schema.card_hide_remove === true
      ? null
      : {
          inactive,
          onClick: () => {
            onToggle(key);
          },
        };
  const inner = props.innerTables
    ? recordsOf(schema.list_inner_tables).map((table, index) => {
        const list = typeof table.section_list_key === "string" ? table.section_list_key : "";
        return (
          <RowsTable
            key={index}
            table={table}
            rows={listOf(row[list])}
            listKey={list}
            statuses={statuses}
            onRemove={
              table.section_table_removable === true && !readOnly
                ? (removed) => {
                    onInner(list, removed);
                  }
                : undefined
            }
          />
        );
      })
    : null;
  return (
    <CardFrame
      schema={schema}
      row={row}
      columns={columns}
      className={cardClasses(row, { opened: props.opened, dragging }).join(" ")}
      headerClass={headerStatusClass(differences ? rowStatus(differences, listKey, row) : null)}
      lead={lead}
      remove={remove}
      statuses={statuses}
      body={!inactive}
      readOnly={readOnly}
      onCell={onCell}
      inner={inner}
      dataKey={key}
    />
  );
}

function sameCard(before: ListCardProps, after: ListCardProps): boolean {
  for (const name of Object.keys(after) as (keyof ListCardProps)[]) {
    if (name === "row") continue;
    if (before[name] !== after[name]) return false;
  }
  return sameRowFields(before.row, after.row);
}

/** The card of a list row, drawn again only when its row's fields or its marks change. */
export const MemoListCard = memo(ListCard, sameCard);
