// The blocks of a report page: title, QR code, heading, subheading,
// paragraphs, bullets, chart, table, form table and footnote. A block on a
// page may be a slice of one that did not fit a page (rows or items from..to).
// Tables draw through the shared sortable table with the sort held by the
// view, so sorting any slice sorts the whole table.

import { Chart } from "../../client/charts/Chart.tsx";
import { SortableTable, type SortableColumn } from "../../client/ui/table/SortableTable.tsx";
import { sortRows, type SortState } from "../../client/ui/table/sorting.ts";
import type { Block, Row, ShopCell, ShopTableSpec, TableSpec } from "./blocks.ts";
import type { Slice } from "./paginate.ts";
import type { ReportDoc } from "./reportStore.ts";

export interface BlockContext {
  /** The width blocks have inside the page's padding. */
  contentWidth: number;
  /** The working copy of the report document; null without one. */
  local: ReportDoc | null;
  /** Ticks go to the working copy; null when the report cannot be saved. */
  onTick: ((field: string) => void) | null;
  sortOf: (blockId: string) => SortState | null;
  setSort: (blockId: string, sort: SortState | null) => void;
  /** Measured header-cell widths of a table, so its slices line up; absent until measured. */
  widthsOf: (blockId: string) => readonly number[] | undefined;
}

export function BlockView({
  block,
  slice,
  ctx,
}: {
  block: Block;
  slice?: Slice | undefined;
  ctx: BlockContext;
}) {
  const from = slice?.from ?? 0;
  switch (block.kind) {
    case "title":
      return <div className="report-title">{block.title}</div>;
    case "qr":
      if (block.dataUrl === null) return null;
      return (
        <div className="report-qr">
          <img src={block.dataUrl} width={80} height={80} alt="QR Code" />
          <span className="report-qr__label">{block.label}</span>
        </div>
      );
    case "heading":
      return <div className="report-heading">{block.text}</div>;
    case "subheading":
      return <div className="report-subheading">{block.text}</div>;
    case "paragraphs":
      return (
        <div className="report-paragraphs">
          {block.items.slice(from, slice?.to).map((item, i) => (
            <p key={from + i} data-piece="">
              {item}
            </p>
          ))}
        </div>
      );
    case "bullets":
      return (
        <ul className="report-bullets">
          {block.items.slice(from, slice?.to).map((item, i) => (
            <li key={from + i} data-piece="">
              {item}
            </li>
          ))}
        </ul>
      );
    case "chart":
      return (
        <div className="report-chart">
          {block.chart.title !== null && (
            <div className="report-chart__title">{block.chart.title}</div>
          )}
          <Chart type={block.chart.type} settings={block.chart.props} width={ctx.contentWidth} />
        </div>
      );
    case "table":
      return <TableBlock id={block.id} table={block.table} slice={slice} ctx={ctx} />;
    case "shop":
      return <ShopTable shop={block.shop} slice={slice} ctx={ctx} />;
    case "footnote":
      return <div className="report-footnote">{block.text}</div>;
    case "break":
      return null;
  }
}

function TableBlock({
  id,
  table,
  slice,
  ctx,
}: {
  id: string;
  table: TableSpec;
  slice: Slice | undefined;
  ctx: BlockContext;
}) {
  const sort = ctx.sortOf(id);
  const rows = slice ? sortRows(table.rows, sort).slice(slice.from, slice.to) : table.rows;
  const widths = ctx.widthsOf(id);
  const columns: readonly SortableColumn<Row>[] =
    widths && widths.length === table.columns.length
      ? table.columns.map((column, i) => ({ ...column, width: widths[i] ?? 0 }))
      : table.columns;
  return (
    <div className={`report-table${widths ? " report-table--fixed" : ""}`}>
      {table.title !== null && (slice?.first ?? true) && (
        <div className="report-table__title">{table.title}</div>
      )}
      <SortableTable<Row>
        columns={columns}
        rows={rows}
        rowKey={table.rowKey}
        sort={sort}
        onSortChange={(next) => {
          ctx.setSort(id, next);
        }}
        hideHeader={table.hideHeader}
      />
    </div>
  );
}

function ShopTable({
  shop,
  slice,
  ctx,
}: {
  shop: ShopTableSpec;
  slice: Slice | undefined;
  ctx: BlockContext;
}) {
  const from = slice?.from ?? 0;
  const rows = shop.rows.slice(from, slice?.to);
  const noTopBorder = shop.noTopBorder && (slice?.first ?? true);
  return (
    <table className={`report-shop-table${noTopBorder ? " report-shop-table--no-top" : ""}`}>
      {shop.widths.length > 0 && (
        <colgroup>
          {shop.widths.map((width, i) => (
            <col key={i} style={{ width }} />
          ))}
        </colgroup>
      )}
      <tbody>
        {rows.map((cells, r) => (
          <tr key={from + r}>
            {cells.map((cell, c) => (
              <ShopCellView key={c} cell={cell} ctx={ctx} />
            ))}
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function ShopCellView({ cell, ctx }: { cell: ShopCell; ctx: BlockContext }) {
  const Tag = cell.header ? "th" : "td";
  const field = cell.field;
  const onTick = ctx.onTick;
  const tick = cell.editable && field !== null && onTick !== null;
  const classes = [cell.italic ? "is-italic" : "", tick ? "report-shop-table__tick" : ""].filter(
    Boolean,
  );
  return (
    <Tag
      colSpan={cell.colspan > 1 ? cell.colspan : undefined}
      rowSpan={cell.rowspan > 1 ? cell.rowspan : undefined}
      style={cell.height !== null ? { height: cell.height } : undefined}
      className={classes.length > 0 ? classes.join(" ") : undefined}
      data-field={tick ? field : undefined}
      onClick={
        tick
          ? () => {
              onTick(field);
            }
          : undefined
      }
    >
      {tick ? (ctx.local?.[field] === true ? "X" : "") : cell.text}
    </Tag>
  );
}
