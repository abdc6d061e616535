// Laying a report's measured blocks out on pages of a fixed content height.
// Blocks go on in order, 12 px apart; a page break ends the page (never
// emitting an empty one); a heading is never left last on a page; a block
// that does not fit where the page has reached moves to the next page. A
// block taller than a whole page is split where it can be (a table between
// rows, with its header row on every slice; a form table between rows no
// row span crosses; paragraphs and bullets between items), so nothing is
// cut off a page image. Only a single row or item taller than a page goes
// alone on a page marked too tall.

export const PAGE_WIDTH = 816;
export const PAGE_HEIGHT = 1056;
export const BLOCK_GAP = 12;
export const FOOTER_HEIGHT = 32;
export const DEFAULT_PADDING = 64;

export interface LayoutBlock {
  id: string;
  pageBreak: boolean;
  keepWithNext: boolean;
  noGap: boolean;
  /** May be split between its pieces when it is taller than a page. */
  splittable: boolean;
  /** Per piece, whether a page may end before it; all may when absent. */
  breakBefore?: readonly boolean[] | undefined;
}

/** A block's measured height; a splittable block also its parts. */
export interface Measure {
  height: number;
  /** Only on the first slice (a table's title). */
  lead?: number;
  /** On every slice (a table's header row). */
  head?: number;
  /** Under every slice (borders). */
  tail?: number;
  /** The rows or items, in order. */
  pieces?: readonly number[];
}

export interface Slice {
  /** The first piece on this page, and one past the last. */
  from: number;
  to: number;
  first: boolean;
  last: boolean;
}

export interface PageItem {
  id: string;
  /** Absent when the whole block is on the page. */
  slice?: Slice;
}

export interface Page {
  items: PageItem[];
  /** Its single item is taller than the page's content height. */
  tooTall: boolean;
}

/** The height a page has for blocks: the page less its padding and its footer. */
export function availableHeight(padding: number, showFooter: boolean): number {
  return PAGE_HEIGHT - 2 * padding - (showFooter ? FOOTER_HEIGHT : 0);
}

function sum(values: readonly number[], from: number, to: number): number {
  let total = 0;
  for (let i = from; i < to; i++) total += values[i] ?? 0;
  return total;
}

interface Parts {
  lead: number;
  head: number;
  tail: number;
  pieces: readonly number[];
}

function partsOf(measure: Measure | undefined): Parts | null {
  if (!measure?.pieces || measure.pieces.length === 0) return null;
  return {
    lead: measure.lead ?? 0,
    head: measure.head ?? 0,
    tail: measure.tail ?? 0,
    pieces: measure.pieces,
  };
}

/** The height of the smallest slice a block can start with (its whole height when it cannot split). */
function firstSliceHeight(
  block: LayoutBlock,
  measure: Measure | undefined,
  available: number,
): number {
  const height = measure?.height ?? 0;
  const parts = partsOf(measure);
  if (!block.splittable || parts === null || height <= available) return height;
  let to = 1;
  while (to < parts.pieces.length && block.breakBefore?.[to] === false) to++;
  return parts.lead + parts.head + parts.tail + sum(parts.pieces, 0, to);
}

export function paginate(
  blocks: readonly LayoutBlock[],
  measures: ReadonlyMap<string, Measure>,
  available: number,
): Page[] {
  const pages: Page[] = [];
  let items: PageItem[] = [];
  let used = 0;
  const endPage = (tooTall = false) => {
    if (items.length > 0) pages.push({ items, tooTall });
    items = [];
    used = 0;
  };
  const gapFor = (block: LayoutBlock) => (items.length > 0 && !block.noGap ? BLOCK_GAP : 0);

  blocks.forEach((block, index) => {
    if (block.pageBreak) {
      endPage();
      return;
    }
    const measure = measures.get(block.id);
    const height = measure?.height ?? 0;
    const next = blocks[index + 1];
    if (block.keepWithNext && next !== undefined && !next.pageBreak && items.length > 0) {
      const nextHeight = firstSliceHeight(next, measures.get(next.id), available);
      if (used + gapFor(block) + height + BLOCK_GAP + nextHeight > available) endPage();
    }
    const parts = partsOf(measure);
    if (height > available && block.splittable && parts !== null) {
      placeSlices(block, parts);
      return;
    }
    if (used + gapFor(block) + height > available) endPage();
    if (height > available) {
      items.push({ id: block.id });
      endPage(true);
      return;
    }
    used += gapFor(block) + height;
    items.push({ id: block.id });
  });
  endPage();
  return pages;

  function placeSlices(block: LayoutBlock, parts: Parts) {
    const count = parts.pieces.length;
    const canEndBefore = (k: number) => k === count || block.breakBefore?.[k] !== false;
    let from = 0;
    while (from < count) {
      const first = from === 0;
      const base = used + gapFor(block) + (first ? parts.lead : 0) + parts.head + parts.tail;
      // The furthest break point whose rows fit.
      let to = -1;
      for (let k = from + 1; k <= count; k++) {
        if (base + sum(parts.pieces, from, k) > available) break;
        if (canEndBefore(k)) to = k;
      }
      if (to < 0 && items.length > 0) {
        endPage();
        continue;
      }
      const tooTall = to < 0;
      if (tooTall) {
        // A row (or rows bound by a span) taller than a page: alone, scaled to fit on export.
        to = from + 1;
        while (!canEndBefore(to)) to++;
      }
      const last = to === count;
      used = base + sum(parts.pieces, from, to);
      items.push({ id: block.id, slice: { from, to, first, last } });
      from = to;
      if (tooTall) endPage(true);
      else if (!last) endPage();
    }
  }
}
