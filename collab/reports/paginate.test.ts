import { describe, expect, it } from "vitest";
import {
  availableHeight,
  BLOCK_GAP,
  paginate,
  type LayoutBlock,
  type Measure,
} from "./paginate.ts";

function block(id: string, extra: Partial<LayoutBlock> = {}): LayoutBlock {
  return { id, pageBreak: false, keepWithNext: false, noGap: false, splittable: false, ...extra };
}

function layout(
  blocks: LayoutBlock[],
  measures: Record<string, Measure | number>,
  available: number,
) {
  const map = new Map(
    Object.entries(measures).map(([id, m]) => [id, typeof m === "number" ? { height: m } : m]),
  );
  return paginate(blocks, map, available);
}

const ids = (pages: ReturnType<typeof paginate>) =>
  pages.map((page) => page.items.map((item) => item.id));

describe("availableHeight", () => {
  it.each([
    [64, true, 896],
    [64, false, 928],
    [40, true, 944],
  ])("padding %i with footer %s leaves %i px", (padding, footer, height) => {
    expect(availableHeight(padding, footer)).toBe(height);
  });
});

describe("paginate", () => {
  it.each([
    {
      name: "a page without a footer holds 32 px more",
      blocks: [block("a"), block("b")],
      measures: { a: 600, b: 300 },
      pages: { 896: [["a"], ["b"]], 928: [["a", "b"]] },
    },
    {
      name: "a heading that would end a page moves with the block after it",
      blocks: [block("a"), block("h", { keepWithNext: true }), block("c")],
      measures: { a: 700, h: 30, c: 200 },
      pages: { 896: [["a"], ["h", "c"]] },
    },
    {
      name: "two page breaks in a row make no empty page, nor does one at the start",
      blocks: [
        block("x", { pageBreak: true }),
        block("a"),
        block("p1", { pageBreak: true }),
        block("p2", { pageBreak: true }),
        block("b"),
      ],
      measures: { a: 10, b: 10 },
      pages: { 896: [["a"], ["b"]] },
    },
    {
      name: "a block that fits a page but not the rest of one moves whole",
      blocks: [block("a"), block("t", { splittable: true })],
      measures: { a: 500, t: { height: 600, head: 20, pieces: Array(29).fill(20) } },
      pages: { 896: [["a"], ["t"]] },
    },
    {
      name: "a no-gap block uses the 12 px others need",
      blocks: [block("a"), block("b", { noGap: true })],
      measures: { a: 448, b: 448 },
      pages: { 896: [["a", "b"]] },
    },
    {
      name: "a block taller than a page that cannot split goes alone, and the page ends",
      blocks: [block("a"), block("chart"), block("b")],
      measures: { a: 100, chart: 1000, b: 100 },
      pages: { 896: [["a"], ["chart"], ["b"]] },
    },
  ])("$name", ({ blocks, measures, pages }) => {
    for (const [available, expected] of Object.entries(pages)) {
      expect(ids(layout(blocks, measures, Number(available)))).toEqual(expected);
    }
  });

  it("runs a 200-row table over several pages, each slice fitting with its header row", () => {
    const measure = {
      height: 40 + 30 + 200 * 20 + 2,
      lead: 40,
      head: 30,
      tail: 2,
      pieces: Array<number>(200).fill(20),
    };
    const pages = layout(
      [block("intro"), block("t", { splittable: true }), block("after")],
      { intro: 100, t: measure, after: 50 },
      896,
    );
    const slices = pages.flatMap((page) =>
      page.items.filter((item) => item.id === "t").map((item) => item.slice),
    );
    expect(slices.length).toBeGreaterThan(4);
    // Every row once, in order; the title only on the first slice.
    expect(slices[0]).toMatchObject({ from: 0, first: true });
    slices.forEach((slice, i) => {
      if (i > 0) expect(slice).toMatchObject({ from: slices[i - 1]?.to, first: false });
    });
    expect(slices.at(-1)).toMatchObject({ to: 200, last: true });
    // The first slice shares its page with the intro; each later slice fills a page.
    expect(ids(pages)[0]).toEqual(["intro", "t"]);
    expect(slices[0]?.to).toBe(Math.floor((896 - 100 - BLOCK_GAP - 40 - 30 - 2) / 20));
    expect(slices[1]).toMatchObject({
      to: (slices[1]?.from ?? 0) + Math.floor((896 - 30 - 2) / 20),
    });
    // The next block follows the last slice on its page.
    expect(ids(pages).at(-1)).toEqual(["t", "after"]);
    expect(pages.every((page) => !page.tooTall)).toBe(true);
  });

  it("splits a form table only between rows that no row span crosses", () => {
    // Rows of 100 px; rows 7 to 9 are bound by a span, so the page ends before row 7.
    const breakBefore = Array.from({ length: 12 }, (_, k) => k !== 8 && k !== 9);
    const pages = layout(
      [block("f", { splittable: true, breakBefore })],
      { f: { height: 1200, pieces: Array<number>(12).fill(100) } },
      896,
    );
    expect(pages.map((page) => page.items[0]?.slice)).toEqual([
      { from: 0, to: 7, first: true, last: false },
      { from: 7, to: 12, first: false, last: true },
    ]);
  });

  it("puts a single row taller than a page alone on a page marked too tall", () => {
    const pages = layout(
      [block("t", { splittable: true })],
      { t: { height: 1400, head: 20, pieces: [100, 1200, 80] } },
      896,
    );
    expect(pages.map((page) => [page.items[0]?.slice, page.tooTall])).toEqual([
      [{ from: 0, to: 1, first: true, last: false }, false],
      [{ from: 1, to: 2, first: false, last: false }, true],
      [{ from: 2, to: 3, first: false, last: true }, false],
    ]);
  });

  it("keeps a heading with the first slice of a long table rather than the whole of it", () => {
    const pages = layout(
      [block("a"), block("h", { keepWithNext: true }), block("t", { splittable: true })],
      { a: 300, h: 30, t: { height: 2000, head: 20, pieces: Array<number>(99).fill(20) } },
      896,
    );
    expect(ids(pages)[0]).toEqual(["a", "h", "t"]);
  });
});
