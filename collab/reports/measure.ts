// Reading the measured heights of a report's blocks from the hidden
// measuring column, where every block is laid out whole at the page's width:
// each block's height, and for the blocks that may split, the heights of
// their parts (a table's title, header row and rows; a form table's rows;
// the items of a list of paragraphs or bullets).

import type { Block } from "./blocks.ts";
import type { Measure } from "./paginate.ts";

function height(element: Element): number {
  return element.getBoundingClientRect().height;
}

function top(element: Element): number {
  return element.getBoundingClientRect().top;
}

/** Heights of consecutive items from their tops, the last one down to `bottom`. */
function stacked(items: readonly Element[], bottom: number): number[] {
  return items.map((item, i) => {
    const next = items[i + 1];
    return (next ? top(next) : bottom) - top(item);
  });
}

function measureOne(block: Block, element: Element): Measure {
  const total = height(element);
  const blockTop = top(element);
  const bottom = blockTop + total;
  if (block.kind === "table") {
    const rows = [...element.querySelectorAll(":scope table > tbody > tr")];
    const head = element.querySelector(":scope table > thead");
    const table = element.querySelector(":scope table");
    if (rows.length === 0 || table === null) return { height: total };
    const lead = top(table) - blockTop;
    const headHeight = head ? height(head) : 0;
    const pieces = rows.map(height);
    const tail = Math.max(0, total - lead - headHeight - pieces.reduce((a, b) => a + b, 0));
    return { height: total, lead, head: headHeight, tail, pieces };
  }
  if (block.kind === "shop") {
    const rows = [...element.querySelectorAll(":scope tr")];
    if (rows.length === 0) return { height: total };
    const pieces = rows.map(height);
    const lead = top(rows[0] ?? element) - blockTop;
    const tail = Math.max(0, total - lead - pieces.reduce((a, b) => a + b, 0));
    return { height: total, lead, tail, pieces };
  }
  if (block.kind === "paragraphs" || block.kind === "bullets") {
    const items = [...element.querySelectorAll(":scope [data-piece]")];
    if (items.length === 0) return { height: total };
    return {
      height: total,
      lead: top(items[0] ?? element) - blockTop,
      pieces: stacked(items, bottom),
    };
  }
  return { height: total };
}

/** The measures of the blocks laid out in `column` (elements marked `data-block-id`). */
export function measureBlocks(column: HTMLElement, blocks: readonly Block[]): Map<string, Measure> {
  const byId = new Map<string, Element>();
  for (const element of column.querySelectorAll("[data-block-id]")) {
    const id = element.getAttribute("data-block-id");
    if (id !== null) byId.set(id, element);
  }
  const out = new Map<string, Measure>();
  for (const block of blocks) {
    const element = byId.get(block.id);
    if (element) out.set(block.id, measureOne(block, element));
  }
  return out;
}

/** The widths of a table's header cells, so its slices line up; empty without a header. */
export function columnWidths(column: HTMLElement, blockId: string): number[] {
  const element = column.querySelector(`[data-block-id="${CSS.escape(blockId)}"]`);
  return [...(element?.querySelectorAll(":scope table > thead th") ?? [])].map(
    (th) => th.getBoundingClientRect().width,
  );
}

/** Resolves after `count` display frames. */
export async function frames(count: number): Promise<void> {
  for (let i = 0; i < count; i++) {
    await new Promise<void>((done) => {
      requestAnimationFrame(() => {
        done();
      });
    });
  }
}
