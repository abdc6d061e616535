import { describe, expect, it } from "vitest";
import {
  resolveDropTemplate,
  resolveHeaderDefaults,
  resolveRecordTemplate,
  resolveTextTemplate,
  resolveValueTemplate,
} from "./templates.ts";

const lot = {
  _id: "lot-1",
  lot_code: "L-17",
  lot_available_units: 0,
  lot_item: { _id: "item-9", item_sku: "SKU-9", item_memo: "Copper pipe", item_unit_price: 12.5 },
  tags: ["a", "b"],
};

describe("value templates", () => {
  it.each([
    ["$lot_code", "L-17"],
    ["$lot_item.item_sku", "SKU-9"],
    ["$lot_available_units", 0],
    ["$lot_item", lot.lot_item],
    ["$missing", null],
    ["$lot_item.missing.deeper", null],
    ["$lot_item.__proto__", null],
    ["$constructor", null],
    ["$lot_item.constructor.name", null],
    ["plain text", "plain text"],
    [42, 42],
    [null, null],
  ])("%j reads %j", (template, expected) => {
    expect(resolveValueTemplate(template, lot)).toEqual(expected);
  });
});

describe("text templates", () => {
  it.each([
    ["$lot_code", "L-17"],
    ["$lot_available_units", 0],
    ["$lot_item", lot.lot_item],
    ["$missing", null],
    ["", null],
    [null, null],
    ["no pieces", "no pieces"],
    [7, 7],
    ["Lot $lot_code", "Lot L-17"],
    ["Reorder of $lot_item.item_memo ($lot_item.item_sku)", "Reorder of Copper pipe (SKU-9)"],
    ["$lot_code has $lot_available_units left", "L-17 has 0 left"],
    ["price $lot_item.item_unit_price each", "price 12.5 each"],
    ["Lot $missing here", "Lot  here"],
    ["Lot $lot_item here", "Lot  here"],
    ["Lot $tags here", "Lot  here"],
    ["Lot $lot_item.__proto__ here", "Lot  here"],
    ["Lot $lot_code.", "Lot L-17."],
    ["costs $ 5", "costs $ 5"],
  ])("%j gives %j", (template, expected) => {
    expect(resolveTextTemplate(template, lot)).toEqual(expected);
  });
});

describe("record templates", () => {
  const item = { _id: "item-9", item_sku: "SKU-9", item_memo: "Copper pipe", item_unit: "m" };
  const order = { _id: "order-1", order_company: { _id: "co-1" } };

  it("resolves each top-level value against the source and the target", () => {
    expect(
      resolveRecordTemplate(
        {
          line_item_id: "$_id",
          line_description: "$item_memo",
          line_missing: "$item_color",
          line_quantity: 1,
          line_company: "$target.order_company._id",
          line_order: "$target",
          line_item: "$self",
          line_list: ["$item_sku", "$target._id", "fixed", { nested: "$item_sku" }],
          line_nested: { kept: "$item_sku" },
          line_refused: "$item_sku.__proto__",
        },
        { self: item, target: order },
      ),
    ).toEqual({
      line_item_id: "item-9",
      line_description: "Copper pipe",
      line_missing: null,
      line_quantity: 1,
      line_company: "co-1",
      line_order: order,
      line_item: item,
      line_list: ["SKU-9", "order-1", "fixed", { nested: "$item_sku" }],
      line_nested: { kept: "$item_sku" },
      line_refused: null,
    });
  });

  it("reads `$source.` as a plain path of the source", () => {
    expect(resolveRecordTemplate({ a: "$source._id" }, { self: { source: { _id: "s" } } })).toEqual(
      { a: "s" },
    );
  });

  it.each([null, "text", ["$a"], 3])("gives an empty record for the template %j", (template) => {
    expect(resolveRecordTemplate(template, { self: item })).toEqual({});
  });

  it("keeps a `__proto__` key of the template as a field, never as the prototype", () => {
    const template = JSON.parse('{"__proto__": {"polluted": true}, "ok": "$item_sku"}') as unknown;
    const result = resolveRecordTemplate(template, { self: item });
    expect(Object.getPrototypeOf(result)).toBe(Object.prototype);
    expect((result as { polluted?: unknown }).polluted).toBeUndefined();
    expect(result.ok).toBe("SKU-9");
  });
});

describe("drop templates", () => {
  const warehouse = { _id: "loc-3", location_name: "Warehouse North" };
  const order = { _id: "order-1", order_number: "O-100" };

  it("reads the dragged row, the source and the target document", () => {
    expect(
      resolveDropTemplate(
        {
          line_item_id: "$lot_item._id",
          line_sku: "$lot_item.item_sku",
          line_quantity: 1,
          line_lot_code: "$lot_code",
          line_source_location: "$source._id",
          line_source_name: "$source.location_name",
          line_order_number: "$target.order_number",
          line_missing: "$source.location_city",
          line_refused: "$source.constructor",
          line_row: "$self",
          line_codes: ["$lot_code", "$source._id"],
        },
        { self: lot, source: warehouse, target: order },
      ),
    ).toEqual({
      line_item_id: "item-9",
      line_sku: "SKU-9",
      line_quantity: 1,
      line_lot_code: "L-17",
      line_source_location: "loc-3",
      line_source_name: "Warehouse North",
      line_order_number: "O-100",
      line_missing: null,
      line_refused: null,
      line_row: lot,
      line_codes: ["L-17", "loc-3"],
    });
  });
});

describe("header item defaults", () => {
  it("resolves each default as a text template and keeps the raw default where that is null", () => {
    expect(
      resolveHeaderDefaults(
        {
          order_status: "draft",
          order_notes: "Reorder of $lot_item.item_memo for lot $lot_code",
          order_item: "$lot_item._id",
          order_missing: "$lot_color",
          order_empty: "",
          order_count: 2,
        },
        lot,
      ),
    ).toEqual({
      order_status: "draft",
      order_notes: "Reorder of Copper pipe for lot L-17",
      order_item: "item-9",
      order_missing: "$lot_color",
      order_empty: "",
      order_count: 2,
    });
  });
});
