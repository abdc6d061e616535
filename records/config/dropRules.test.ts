import { describe, expect, it } from "vitest";
import {
  compileDropRules,
  dropRow,
  dropRulesCompiler,
  dropTabPatch,
  type DropScope,
} from "./dropRules.ts";
import { resolveDropTemplate } from "../lists/templates.ts";

const LOT = {
  _id: "lot-1",
  lot_code: "A-17",
  lot_item: { _id: "item-9", item_sku: "SKU9", item_memo: "Valve", tags: ["x"] },
};
const SCOPE: DropScope = {
  self: LOT,
  source: { _id: "loc-3", document_title: "Warehouse East" },
  target: { _id: "ord-1", order_site: { city: "Austin" } },
};

const RULES = {
  order: { order_lines: { order: { drop_transfer_key: "order_lines" } } },
  location: {
    location_lots: {
      order: {
        drop_target_key: "order_lines",
        drop_target_defaults: { line_sku: "$lot_item.item_sku", line_quantity: 1 },
      },
    },
  },
  zone: {
    zone_staff: {
      order: { drop_target_key: "order_crew" },
      contact: { drop_target_key: "contact_crew", drop_target_defaults: "not a template" },
      company: { drop_transfer_key: "" },
    },
  },
};

describe("compileDropRules", () => {
  const book = compileDropRules(RULES);

  it("finds a transfer rule", () => {
    expect(book("order", "order_lines", "order")).toEqual({
      kind: "transfer",
      listKey: "order_lines",
    });
  });

  it("compiles a target rule into a row builder", () => {
    const rule = book("location", "location_lots", "order");
    expect(rule).toMatchObject({ kind: "target", listKey: "order_lines" });
    expect(rule?.kind === "target" && resolveDropTemplate(rule.defaults, SCOPE)).toEqual({
      line_sku: "SKU9",
      line_quantity: 1,
    });
  });

  it("builds an empty row from a target rule without defaults", () => {
    const rule = book("zone", "zone_staff", "order");
    expect(rule?.kind === "target" && resolveDropTemplate(rule.defaults, SCOPE)).toEqual({});
  });

  it.each([
    ["an unknown source entity", "staff", "order_lines", "order"],
    ["an unknown source list", "order", "order_crew", "order"],
    ["an unknown target entity", "order", "order_lines", "location"],
    ["a template that is no object", "zone", "zone_staff", "contact"],
    ["an empty list name", "zone", "zone_staff", "company"],
    ["an inherited name", "order", "order_lines", "constructor"],
  ])("gives no rule for %s", (_case, sourceEntity, sourceField, targetEntity) => {
    expect(book(sourceEntity, sourceField, targetEntity)).toBeNull();
  });

  it.each([null, "rules", [], { order: "x" }])("gives no rules for %j", (raw) => {
    expect(compileDropRules(raw)("order", "order_lines", "order")).toBeNull();
  });
});

describe("dropRulesCompiler", () => {
  it("compiles again only when the rules object changes", () => {
    const compile = dropRulesCompiler();
    const first = compile(RULES);
    expect(compile(RULES)).toBe(first);
    const next = compile({ ...RULES, order: {} });
    expect(next).not.toBe(first);
    expect(next("order", "order_lines", "order")).toBeNull();
  });
});

describe("dropRow", () => {
  const book = compileDropRules(RULES);

  it("copies a transferred row without its _id, keeping references to other records", () => {
    const line = { _id: "line-1", line_item_id: "item-9", line_quantity: 2 };
    const rule = book("order", "order_lines", "order");
    if (rule === null) throw new Error("no rule");
    const drop = dropRow(rule, { ...SCOPE, self: line }, "t1");
    expect(drop).toEqual({
      listKey: "order_lines",
      row: { line_item_id: "item-9", line_quantity: 2, _tempId: "t1", temp: true },
    });
    expect(line._id).toBe("line-1");
  });

  it("gives two drops of one row two temporary ids", () => {
    const rule = book("order", "order_lines", "order");
    if (rule === null) throw new Error("no rule");
    const a = dropRow(rule, { ...SCOPE, self: { _id: "line-1" } });
    const b = dropRow(rule, { ...SCOPE, self: { _id: "line-1" } });
    expect(a.row._tempId).not.toBe(b.row._tempId);
  });

  it("builds a row from a target rule and marks it temporary", () => {
    const rule = book("location", "location_lots", "order");
    if (rule === null) throw new Error("no rule");
    expect(dropRow(rule, SCOPE, "t2")).toEqual({
      listKey: "order_lines",
      row: { line_sku: "SKU9", line_quantity: 1, _tempId: "t2", temp: true },
    });
  });
});

describe("dropTabPatch", () => {
  const box = (tabs: Record<string, unknown>) => ({
    workspaceSchema: { sections: [{ section_type: "text_fragment" }, tabs, { ...tabs }] },
  });

  it.each<[string, unknown, Record<string, unknown> | null]>([
    [
      "the tab bar's own key",
      box({ section_type: "section_tabs", section_key: "order_tab" }),
      { order_tab: "order_lines" },
    ],
    [
      "meta__active_tab without a key",
      box({ section_type: "section_tabs" }),
      { meta__active_tab: "order_lines" },
    ],
    ["nothing without a tab bar", { workspaceSchema: { sections: [] } }, null],
    ["nothing without a layout", null, null],
  ])("sets %s", (_case, boxConfig, expected) => {
    expect(dropTabPatch(boxConfig, "order_lines")).toEqual(expected);
  });
});
