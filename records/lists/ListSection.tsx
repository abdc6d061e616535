// A list section (`tab_fragment`): the ways to add a row (item selector,
// fetch-id button, push button), then the rows as cards and/or a table.
// Every change makes a new list through rows.ts, in which the rows it did
// not touch are the same objects, and hands it to the record's field edit.

import { startTransition, useEffect, useLayoutEffect, useMemo, useState } from "react";
import { isRecord } from "../../client/decode/json.ts";
import type { Section } from "../decode/schema.ts";
import type { DifferenceMap } from "../document/rules.ts";
import { useColumnCount } from "../document/useColumnCount.ts";
import { MemoListCard, ListCard } from "./Card.tsx";
import { createChunkPlanner, type ChunkPlanner } from "./chunks.ts";
import { ItemSelector } from "./ItemSelector.tsx";
import { ListFetchIdButton, ListPushButton } from "./ListButtons.tsx";
import { listRows, rowKey } from "./rows.ts";
import { createListEditor, type ListEditorInputs } from "./listEditor.ts";
import { RowsTable } from "./RowsTable.tsx";
import { useListServices } from "./services.tsx";
import { resolveValueTemplate } from "./templates.ts";

export interface ListSectionProps {
  section: Section;
  record: Record<string, unknown>;
  /** The record's field edit. */
  onChange: (name: string, value: unknown) => void;
  readOnly: boolean;
  differences?: DifferenceMap | null | undefined;
  /** The document's entity (the source entity of a drag). */
  entity: string;
  /** Whether cards are drawn again only when their row changes; off only to measure the difference. */
  memoRows?: boolean | undefined;
}

/**
 * A card's usual height in pixels, for the space a run of cards not yet drawn
 * holds in the list; once drawn, a run holds its last real height.
 */
const CARD_HEIGHT_GUESS = 152;

/**
 * Rows the first drawing of a list shows (in whole runs); the rest follow in a
 * transition right after, so a long list shows its top at once.
 */
const FIRST_ROWS = 50;

function openIdOf(template: unknown, row: unknown): string | null {
  if (template === undefined) return null;
  const value = resolveValueTemplate(template, row);
  if (typeof value === "string" && value !== "") return value;
  return typeof value === "number" ? String(value) : null;
}

/**
 * The list's rows cut into the planner's runs: each run's id, its first row's
 * index and its rows; only the runs that start before row `upTo`.
 */
function planChunks(planner: ChunkPlanner, rows: readonly unknown[], upTo: number) {
  let first = 0;
  const runs = planner.plan(rows.map((row, index) => rowKey(row, index))).map((chunk) => {
    const part = { id: chunk.id, first, rows: rows.slice(first, first + chunk.keys.length) };
    first += chunk.keys.length;
    return part;
  });
  return runs.filter((run) => run.first < upTo);
}

export function ListSection(props: ListSectionProps) {
  const { section, record, onChange, differences, entity } = props;
  const readOnly = props.readOnly || section.section_readonly === true;
  const { log, openIds } = useListServices();
  const listKey = typeof section.section_list_key === "string" ? section.section_list_key : "";
  const rows = listRows(record, listKey);
  const [cardsBox, setCardsBox] = useState<HTMLDivElement | null>(null);
  const columns = useColumnCount(cardsBox);
  const cardSchema = isRecord(section.section_card_schema) ? section.section_card_schema : null;
  const inputs: ListEditorInputs = {
    record,
    rows,
    listKey,
    entity,
    schema: cardSchema,
    onChange,
    log,
  };
  const [editor] = useState(() => createListEditor(inputs));
  const [planner] = useState(() => createChunkPlanner());
  const [whole, setWhole] = useState(false);
  useEffect(() => {
    if (!whole) {
      startTransition(() => {
        setWhole(true);
      });
    }
  }, [whole]);
  useLayoutEffect(() => {
    editor.update(inputs);
  });
  const tableSchema = isRecord(section.section_table_schema) ? section.section_table_schema : null;
  const itemSelect = isRecord(section.section_item_select) ? section.section_item_select : null;
  const fetchId = isRecord(section.section_list_fetch_id) ? section.section_list_fetch_id : null;
  const push = isRecord(section.section_list_push) ? section.section_list_push : null;
  const Card = props.memoRows === false ? ListCard : MemoListCard;
  const openedOf = useMemo(() => {
    const template = cardSchema?.card_is_opened_id;
    return (row: unknown) => {
      const id = openIdOf(template, row);
      return id !== null && openIds.has(id);
    };
  }, [cardSchema, openIds]);

  return (
    <div className="lc-section" data-list={listKey}>
      {!readOnly && itemSelect && (
        <ItemSelector config={itemSelect} record={record} onAdd={editor.add} />
      )}
      {!readOnly && fetchId && <ListFetchIdButton config={fetchId} record={record} />}
      {!readOnly && push && <ListPushButton config={push} onPush={editor.push} />}
      {cardSchema && (
        <div className="lc-list" ref={setCardsBox}>
          {rows.length === 0 ? (
            <div className="lc-list__empty">empty</div>
          ) : (
            planChunks(planner, rows, whole ? Infinity : FIRST_ROWS).map(
              ({ id, first, rows: shown }) => (
                <div
                  key={id}
                  className="lc-chunk"
                  style={{ containIntrinsicSize: `auto ${shown.length * CARD_HEIGHT_GUESS}px` }}
                >
                  {shown.map((row, offset) => {
                    const key = rowKey(row, first + offset);
                    return (
                      <Card
                        key={key}
                        row={isRecord(row) ? row : {}}
                        rowKey={key}
                        schema={cardSchema}
                        listKey={listKey}
                        columns={columns}
                        readOnly={readOnly}
                        differences={differences}
                        opened={openedOf(row)}
                        innerTables
                        onField={editor.field}
                        onToggle={editor.toggle}
                        dragOf={editor.dragOf}
                      />
                    );
                  })}
                </div>
              ),
            )
          )}
        </div>
      )}
      {tableSchema && (
        <RowsTable
          table={tableSchema}
          rows={rows}
          listKey={listKey}
          statuses={differences}
          onRemove={
            tableSchema.section_table_removable === true && !readOnly ? editor.remove : undefined
          }
        />
      )}
    </div>
  );
}
