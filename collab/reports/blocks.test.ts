import { describe, expect, it } from "vitest";
import { blocksOf, footerTitle, shopBreaks, type ShopCell } from "./blocks.ts";

const ordinary = {
  id: "a",
  title: "Overview",
  paragraphs: ["One", "", "Two"],
  bullets: ["ignored without a subheading"],
  subheading2: "Highlights",
  subBullets2: ["x", "y"],
  paragraphs3: [],
  subheading4: "Lonely",
  charts: [{ id: "c1", type: "line", props: { data: [] } }],
  tables: [
    { id: "t1", title: "Top", columns: [{ key: "name", label: "Name" }], rows: [{ id: 1 }] },
  ],
  footnote: "Note",
};

describe("blocksOf", () => {
  it("makes an ordinary section's blocks in reading order with their ids and flags", () => {
    const blocks = blocksOf([ordinary]);
    expect(blocks.map((b) => [b.id, b.kind, b.atomic, b.keepWithNext])).toEqual([
      ["sa-title", "heading", false, true],
      ["sa-p", "paragraphs", false, false],
      ["sa-sh2", "subheading", false, true],
      ["sa-b2", "bullets", false, false],
      ["sa-sh4", "subheading", false, true],
      ["sa-c-c1", "chart", true, false],
      ["sa-t-t1", "table", true, false],
      ["sa-fn", "footnote", false, false],
    ]);
    expect(blocks[1]).toMatchObject({ items: ["One", "Two"] });
  });

  it("skips empty fields and draws bullets only under a subheading", () => {
    const blocks = blocksOf([{ id: "b", paragraphs: [], bullets: ["x"], footnote: "" }]);
    expect(blocks).toEqual([]);
  });

  it.each([
    [{ type: "report_title", title: "R" }, "report_title", "title", { atomic: true }],
    [{ type: "qr", data_url: "" }, "qr", "qr", { dataUrl: null }],
    [{ type: "table", id: "lines", rows: [], columns: [] }, "lines", "table", { atomic: true }],
    [{ type: "shop_table", id: "f", no_top_border: true, rows: [] }, "f", "shop", { noGap: true }],
    [{ type: "page_break" }, "pb-0", "break", {}],
  ])("makes one block of a %o section", (section, id, kind, extra) => {
    expect(blocksOf([section])).toEqual([expect.objectContaining({ id, kind, ...extra })]);
  });

  it("keeps every id unique, even when sections repeat theirs", () => {
    const blocks = blocksOf([
      ordinary,
      ordinary,
      { type: "page_break" },
      { type: "page_break" },
      { type: "shop_table", id: "f" },
      { type: "shop_table", id: "f" },
    ]);
    const ids = blocks.map((b) => b.id);
    expect(new Set(ids).size).toBe(ids.length);
  });

  it("decodes table and form-table settings with their defaults", () => {
    const [table, shop] = blocksOf([
      {
        type: "table",
        id: "t",
        columns: [{ key: "n", sortable: true, align: "right" }, { nokey: 1 }],
      },
      {
        type: "shop_table",
        id: "s",
        widths: ["40%", 60],
        rows: [{ cells: [{ text: "A", rowspan: 2, editable: true, field: "f1" }, { text: 3 }] }],
      },
    ]);
    expect(table).toMatchObject({
      table: {
        rowKey: "id",
        initialSort: null,
        hideHeader: false,
        columns: [{ key: "n", align: "right" }],
      },
    });
    expect(shop).toMatchObject({
      shop: {
        widths: ["40%", 60],
        rows: [
          [
            { text: "A", rowspan: 2, colspan: 1, editable: true, field: "f1" },
            { text: "3", editable: false, field: null },
          ],
        ],
      },
    });
  });

  it("names the footer after the title section, else the report", () => {
    expect(footerTitle(blocksOf([{ type: "report_title", title: "Sheet" }]), "Report")).toBe(
      "Sheet",
    );
    expect(footerTitle(blocksOf([ordinary]), "Report")).toBe("Report");
  });
});

describe("shopBreaks", () => {
  const cell = (rowspan = 1): ShopCell => ({
    text: "",
    header: false,
    colspan: 1,
    rowspan,
    height: null,
    italic: false,
    editable: false,
    field: null,
  });

  it("lets a page end only between rows that no row span crosses", () => {
    expect(
      shopBreaks([[cell(2), cell()], [cell()], [cell()], [cell(3)], [cell()], [cell()], [cell()]]),
    ).toEqual([false, false, true, true, false, false, true]);
  });
});
