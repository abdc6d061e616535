// A report's sections turned into the blocks its pages are made of: one
// block per title, QR code, heading, list of paragraphs or bullets, chart,
// table, form table and footnote, in the order they are read, each with the
// flags that steer pagination. This is where the server's sections are
// decoded: the views draw typed blocks and never look at a section again.

import type { SortableColumn } from "../../client/ui/table/SortableTable.tsx";
import type { SortState } from "../../client/ui/table/sorting.ts";
import type { LayoutBlock } from "./paginate.ts";

type Raw = Readonly<Record<string, unknown>>;
export type Row = Readonly<Record<string, unknown>>;

export interface ChartEntry {
  id: string;
  title: string | null;
  type: string;
  props: Raw;
}

export interface TableSpec {
  title: string | null;
  columns: readonly SortableColumn<Row>[];
  rows: readonly Row[];
  rowKey: string;
  initialSort: SortState | null;
  hideHeader: boolean;
}

export interface ShopCell {
  text: string;
  header: boolean;
  colspan: number;
  rowspan: number;
  height: number | null;
  italic: boolean;
  editable: boolean;
  /** The tick field of the report document; null when the cell has none. */
  field: string | null;
}

export interface ShopTableSpec {
  widths: readonly (string | number)[];
  rows: readonly (readonly ShopCell[])[];
  noTopBorder: boolean;
}

export type BlockContent =
  | { kind: "title"; title: string }
  | { kind: "qr"; dataUrl: string | null; label: string }
  | { kind: "heading"; text: string }
  | { kind: "subheading"; text: string }
  | { kind: "paragraphs"; items: readonly string[] }
  | { kind: "bullets"; items: readonly string[] }
  | { kind: "chart"; chart: ChartEntry }
  | { kind: "table"; table: TableSpec }
  | { kind: "shop"; shop: ShopTableSpec }
  | { kind: "footnote"; text: string }
  | { kind: "break" };

export type BlockKind = BlockContent["kind"];

export interface BlockFlags {
  /** Moves whole to the next page rather than start at the bottom of one. */
  atomic: boolean;
  /** Never the last block of a page while a block follows it. */
  keepWithNext: boolean;
  /** Sits right under the block before it, with no gap. */
  noGap: boolean;
}

export type Block = BlockContent & BlockFlags & { id: string };

const PLAIN: BlockFlags = { atomic: false, keepWithNext: false, noGap: false };
const ATOMIC: BlockFlags = { atomic: true, keepWithNext: false, noGap: false };
const KEPT: BlockFlags = { atomic: false, keepWithNext: true, noGap: false };

function text(value: unknown): string {
  if (typeof value === "string") return value;
  if (typeof value === "number" && Number.isFinite(value)) return String(value);
  return "";
}

function objectOf(value: unknown): Raw | null {
  return typeof value === "object" && value !== null && !Array.isArray(value)
    ? (value as Raw)
    : null;
}

function listOf(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

function texts(value: unknown): string[] {
  return listOf(value)
    .map(text)
    .filter((item) => item !== "");
}

function positive(value: unknown, fallback: number): number {
  return typeof value === "number" && Number.isInteger(value) && value > 0 ? value : fallback;
}

function columnOf(raw: unknown): SortableColumn<Row> | null {
  const column = objectOf(raw);
  if (column === null || typeof column.key !== "string") return null;
  const width = column.width;
  const align = column.align;
  return {
    key: column.key,
    label: text(column.label),
    sortable: column.sortable === true,
    ...(typeof width === "number" || typeof width === "string" ? { width } : {}),
    ...(align === "right" || align === "center" ? { align } : {}),
  };
}

function sortOf(value: unknown): SortState | null {
  const sort = objectOf(value);
  if (sort === null || typeof sort.key !== "string") return null;
  return { key: sort.key, dir: sort.dir === "desc" ? "desc" : "asc" };
}

function tableOf(raw: Raw): TableSpec {
  const title = text(raw.title);
  return {
    title: title === "" ? null : title,
    columns: listOf(raw.columns).flatMap((column) => columnOf(column) ?? []),
    rows: listOf(raw.rows).flatMap((row): Row[] => {
      const found = objectOf(row);
      return found === null ? [] : [found];
    }),
    rowKey: typeof raw.rowKey === "string" && raw.rowKey !== "" ? raw.rowKey : "id",
    initialSort: sortOf(raw.initialSort),
    hideHeader: raw.hideHeader === true,
  };
}

function cellOf(raw: unknown): ShopCell | null {
  const cell = objectOf(raw);
  if (cell === null) return null;
  const height = cell.height;
  return {
    text: text(cell.text),
    header: cell.header === true,
    colspan: positive(cell.colspan, 1),
    rowspan: positive(cell.rowspan, 1),
    height: typeof height === "number" && height > 0 ? height : null,
    italic: cell.italic === true,
    editable: cell.editable === true,
    field: typeof cell.field === "string" && cell.field !== "" ? cell.field : null,
  };
}

function shopOf(raw: Raw): ShopTableSpec {
  return {
    widths: listOf(raw.widths).filter(
      (width): width is string | number => typeof width === "string" || typeof width === "number",
    ),
    rows: listOf(raw.rows).map((row) =>
      listOf(objectOf(row)?.cells).flatMap((cell) => cellOf(cell) ?? []),
    ),
    noTopBorder: raw.no_top_border === true,
  };
}

function chartOf(raw: unknown): ChartEntry | null {
  const chart = objectOf(raw);
  if (chart === null) return null;
  const id = text(chart.id);
  const title = text(chart.title);
  return {
    id,
    title: title === "" ? null : title,
    type: text(chart.type),
    props: objectOf(chart.props) ?? {},
  };
}

const ORDINARY_LISTS = [
  {
    paragraphs: "paragraphs",
    p: "-p",
    subheading: "subheading",
    sh: "-sh1",
    bullets: "bullets",
    b: "-b1",
  },
  {
    paragraphs: "paragraphs2",
    p: "-p2",
    subheading: "subheading2",
    sh: "-sh2",
    bullets: "subBullets2",
    b: "-b2",
  },
  {
    paragraphs: "paragraphs3",
    p: "-p3",
    subheading: "subheading3",
    sh: "-sh3",
    bullets: "subBullets3",
    b: "-b3",
  },
  {
    paragraphs: "paragraphs4",
    p: "-p4",
    subheading: "subheading4",
    sh: "-sh4",
    bullets: "subBullets4",
    b: "-b4",
  },
] as const;

/** The blocks of an ordinary section, in reading order; ids start with `s` and the section's id. */
function ordinaryBlocks(section: Raw): Block[] {
  const prefix = `s${text(section.id)}`;
  const out: Block[] = [];
  const title = text(section.title);
  if (title !== "") out.push({ id: `${prefix}-title`, kind: "heading", text: title, ...KEPT });
  for (const list of ORDINARY_LISTS) {
    const paragraphs = texts(section[list.paragraphs]);
    if (paragraphs.length > 0) {
      out.push({ id: prefix + list.p, kind: "paragraphs", items: paragraphs, ...PLAIN });
    }
    const subheading = text(section[list.subheading]);
    if (subheading === "") continue;
    out.push({ id: prefix + list.sh, kind: "subheading", text: subheading, ...KEPT });
    const bullets = texts(section[list.bullets]);
    if (bullets.length > 0)
      out.push({ id: prefix + list.b, kind: "bullets", items: bullets, ...PLAIN });
  }
  for (const chart of listOf(section.charts)) {
    const entry = chartOf(chart);
    if (entry !== null)
      out.push({ id: `${prefix}-c-${entry.id}`, kind: "chart", chart: entry, ...ATOMIC });
  }
  for (const table of listOf(section.tables)) {
    const raw = objectOf(table);
    if (raw !== null) {
      out.push({
        id: `${prefix}-t-${text(raw.id)}`,
        kind: "table",
        table: tableOf(raw),
        ...ATOMIC,
      });
    }
  }
  const footnote = text(section.footnote);
  if (footnote !== "") out.push({ id: `${prefix}-fn`, kind: "footnote", text: footnote, ...PLAIN });
  return out;
}

function sectionBlocks(section: Raw, blocksSoFar: number): Block[] {
  const id = (fallback: string) => text(section.id) || fallback;
  switch (section.type) {
    case "report_title":
      return [{ id: id("report_title"), kind: "title", title: text(section.title), ...ATOMIC }];
    case "qr": {
      const dataUrl = text(section.data_url);
      return [
        {
          id: id("qr"),
          kind: "qr",
          dataUrl: dataUrl === "" ? null : dataUrl,
          label: text(section.label),
          ...ATOMIC,
        },
      ];
    }
    case "table":
      return [
        { id: id(`table-${blocksSoFar}`), kind: "table", table: tableOf(section), ...ATOMIC },
      ];
    case "shop_table": {
      const shop = shopOf(section);
      return [
        {
          id: id(`shop-${blocksSoFar}`),
          kind: "shop",
          shop,
          atomic: true,
          keepWithNext: false,
          noGap: shop.noTopBorder,
        },
      ];
    }
    case "page_break":
      return [{ id: id(`pb-${blocksSoFar}`), kind: "break", ...PLAIN }];
    default:
      return ordinaryBlocks(section);
  }
}

/** The blocks of a report's sections, in order; a repeated id gets a suffix so each stays unique. */
export function blocksOf(sections: readonly unknown[]): Block[] {
  const out: Block[] = [];
  const seen = new Set<string>();
  for (const raw of sections) {
    const section = objectOf(raw);
    if (section === null) continue;
    for (const block of sectionBlocks(section, out.length)) {
      let id = block.id;
      for (let n = 2; seen.has(id); n++) id = `${block.id}~${n}`;
      seen.add(id);
      out.push({ ...block, id });
    }
  }
  return out;
}

/** The report's title for the page footers: its title section's, else the report's own. */
export function footerTitle(blocks: readonly Block[], reportTitle: string): string {
  for (const block of blocks) if (block.kind === "title" && block.title !== "") return block.title;
  return reportTitle;
}

/**
 * Where a form table may end a page: before row k unless a cell of an
 * earlier row spans down into it. Entry 0 (before the first row) is false.
 */
export function shopBreaks(rows: readonly (readonly ShopCell[])[]): boolean[] {
  let coveredUntil = 0;
  return rows.map((cells, index) => {
    const open = index > 0 && index >= coveredUntil;
    for (const cell of cells) coveredUntil = Math.max(coveredUntil, index + cell.rowspan);
    return open;
  });
}

/** What pagination needs of a block: its flags, and where it may split when taller than a page. */
export function layoutOf(block: Block): LayoutBlock {
  return {
    id: block.id,
    pageBreak: block.kind === "break",
    keepWithNext: block.keepWithNext,
    noGap: block.noGap,
    splittable:
      block.kind === "table" ||
      block.kind === "shop" ||
      block.kind === "paragraphs" ||
      block.kind === "bullets",
    breakBefore: block.kind === "shop" ? shopBreaks(block.shop.rows) : undefined,
  };
}
