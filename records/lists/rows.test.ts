import { describe, expect, it } from "vitest";
import {
  sameRowFields,
  appendRow,
  cardClasses,
  headerStatusClass,
  listRows,
  newTempId,
  prependTempRow,
  removeRow,
  rowFieldStatuses,
  rowKey,
  rowStatus,
  setRowField,
  toggleRowInactive,
  transferCopy,
  withNewRows,
} from "./rows.ts";

describe("row identity", () => {
  it.each([
    [{ _id: "a1", _tempId: "t1" }, 3, "id:a1"],
    [{ _id: 17 }, 0, "id:17"],
    [{ _tempId: "t1" }, 3, "tmp:t1"],
    [{ _id: "", _tempId: "t1" }, 3, "tmp:t1"],
    [{ _id: null }, 3, "pos:3"],
    [{}, 0, "pos:0"],
    ["not a row", 2, "pos:2"],
  ])("%j at %i is %s", (row, index, expected) => {
    expect(rowKey(row, index)).toBe(expected);
  });

  it("keeps an id, a temp id and a position apart", () => {
    expect(
      new Set([rowKey({ _id: "7" }, 0), rowKey({ _tempId: "7" }, 1), rowKey({}, 7)]).size,
    ).toBe(3);
  });

  it("gives every added row a temp id of its own", () => {
    const ids = new Set(Array.from({ length: 50 }, () => newTempId()));
    expect(ids.size).toBe(50);
  });

  it.each([
    [{ lines: [{ a: 1 }] }, [{ a: 1 }]],
    [{ lines: "x" }, []],
    [{}, []],
    [null, []],
  ])("reads the list of %j", (record, expected) => {
    expect(listRows(record, "lines")).toEqual(expected);
  });
});

describe("adding rows", () => {
  const saved = { _id: "s1", qty: 1 };

  it("puts a selected row first, temp, with a fresh temp id and the other rows as they were", () => {
    const list = prependTempRow([saved], { qty: 2, _tempId: "stale" });
    expect(list).toHaveLength(2);
    expect(list[0]).toMatchObject({ qty: 2, temp: true });
    expect((list[0] as { _tempId: string })._tempId).not.toBe("stale");
    expect(list[1]).toBe(saved);
  });

  it("appends a pushed row last, not temp, with a temp id", () => {
    const list = appendRow([saved], { qty: 3 });
    expect(list[0]).toBe(saved);
    expect(list[1]).toMatchObject({ qty: 3 });
    expect(list[1]).not.toHaveProperty("temp");
    expect(typeof (list[1] as { _tempId?: unknown })._tempId).toBe("string");
  });
});

describe("removing a row", () => {
  it("removes one of two unsaved rows and keeps the other", () => {
    const list = prependTempRow(prependTempRow([], { related_id: "a" }), { related_id: "b" });
    const left = removeRow(list, rowKey(list[0], 0));
    expect(left).toEqual([list[1]]);
    expect(left[0]).toBe(list[1]);
  });

  it.each([
    ["by id", [{ _id: "1" }, { _id: "2" }, { _id: "3" }], "id:2", [{ _id: "1" }, { _id: "3" }]],
    ["by numeric id as text", [{ _id: 1 }, { _id: 2 }], "id:1", [{ _id: 2 }]],
    ["by temp id", [{ _tempId: "x" }, { _tempId: "y" }], "tmp:y", [{ _tempId: "x" }]],
    ["by position", [{ n: 1 }, { n: 2 }, { n: 3 }], "pos:1", [{ n: 1 }, { n: 3 }]],
    [
      "only the first of two sharing an id",
      [
        { _id: "d", n: 1 },
        { _id: "d", n: 2 },
      ],
      "id:d",
      [{ _id: "d", n: 2 }],
    ],
    ["nothing for an unknown key", [{ _id: "1" }], "id:9", [{ _id: "1" }]],
  ])("%s", (_name, list, key, expected) => {
    expect(removeRow(list, key)).toEqual(expected);
  });
});

describe("editing a row", () => {
  const first = { _id: "1", qty: 1, item: { sku: "A", unit: "m" } };
  const second = { _tempId: "t", qty: 2, item: { sku: "B" } };
  const list = [first, second];

  it("writes a dotted path into that row only and keeps the other rows as they were", () => {
    const next = setRowField(list, "tmp:t", "item.sku", "C");
    expect(next).toEqual([first, { _tempId: "t", qty: 2, item: { sku: "C" } }]);
    expect(next?.[0]).toBe(first);
    expect(second.item.sku).toBe("B");
    expect(next).not.toBe(list);
  });

  it("refuses a path through the prototype and writes nothing", () => {
    expect(setRowField(list, "id:1", "item.__proto__.polluted", true)).toBeNull();
    expect(({} as { polluted?: unknown }).polluted).toBeUndefined();
  });

  it("flips inactive on the named row and back", () => {
    const removed = toggleRowInactive(list, "id:1");
    expect(removed[0]).toMatchObject({ _id: "1", inactive: true });
    expect(removed[1]).toBe(second);
    expect(toggleRowInactive(removed, "id:1")[0]).toMatchObject({ inactive: false });
  });
});

describe("the copy a transfer drop adds", () => {
  it.each([
    ["an order line", { _id: "line-1", line_sku: "A", line_quantity: 2, temp: false }],
    ["a crew member", { _id: "crew-1", crew_staff_id: "staff-4", crew_name: "Ann" }],
    ["a related record", { _id: "rel-1", related_id: "co-2", related_entity: "company" }],
    ["a row holding a reference", { _id: "r", lot_item: { _id: "item-9", item_sku: "S" } }],
  ])("of %s drops its id, gets a fresh temp id and keeps its references", (_name, row) => {
    const copy = transferCopy(row);
    const kept: Record<string, unknown> = { ...row };
    delete kept._id;
    expect(copy).not.toHaveProperty("_id");
    expect(copy).toMatchObject({ ...kept, temp: true });
    expect(typeof copy._tempId).toBe("string");
    expect(row).toHaveProperty("_id");
  });

  it("gives two drops of one row two identities", () => {
    const row = { _id: "line-1", _tempId: "old" };
    const target = prependTempRow([], row);
    const twice = [transferCopy(row), transferCopy(row), ...target];
    const keys = twice.map((entry, index) => rowKey(entry, index));
    expect(new Set(keys).size).toBe(3);
  });
});

describe("rows of a copied record", () => {
  it("become new rows in the named lists only", () => {
    const company = { _id: "co-1", document_title: "Acme" };
    const copied = withNewRows(
      {
        order_company: company,
        order_lines: [{ _id: "l1", line_item_id: "i1" }, "odd"],
        order_tags: [{ _id: "tag-1" }],
      },
      ["order_lines", "order_missing"],
    );
    const [line, odd] = copied.order_lines as [Record<string, unknown>, unknown];
    expect(line).not.toHaveProperty("_id");
    expect(line).toMatchObject({ line_item_id: "i1" });
    expect(typeof line._tempId).toBe("string");
    expect(odd).toBe("odd");
    expect(copied.order_company).toBe(company);
    expect(copied.order_tags).toEqual([{ _id: "tag-1" }]);
    expect(copied).not.toHaveProperty("order_missing");
  });
});

describe("card classes", () => {
  it.each([
    [{}, {}, ["lc"]],
    [{ inactive: true }, {}, ["lc", "lc--removed"]],
    [{ temp: true }, {}, ["lc", "lc--temp"]],
    [{ _snapshot_removed: true }, {}, ["lc", "lc--snapshot-removed"]],
    [{ inactive: false, temp: false }, { opened: true }, ["lc", "lc--opened"]],
    [{ temp: true }, { dragging: true }, ["lc", "lc--temp", "lc--dragging"]],
  ])("%j with %j", (row, state, expected) => {
    expect(cardClasses(row, state)).toEqual(expected);
  });
});

describe("row statuses", () => {
  const differences = {
    "order_lines[l1]": "changed",
    "order_lines[l1].line_quantity": "changed",
    "order_lines[l1].item.sku": "added",
    "order_lines[l10].line_quantity": "removed",
    "order_crew[l1]": "removed",
  };

  it.each([
    [{ _id: "l1" }, "changed", { line_quantity: "changed", "item.sku": "added" }],
    [{ _id: "l10" }, null, { line_quantity: "removed" }],
    [{ _id: "l2" }, null, {}],
    [{ _tempId: "t" }, null, {}],
  ])("of %j", (row, status, fields) => {
    expect(rowStatus(differences, "order_lines", row)).toBe(status);
    expect(rowFieldStatuses(differences, "order_lines", row)).toEqual(fields);
  });

  it("is nothing without a difference map", () => {
    expect(rowStatus(null, "order_lines", { _id: "l1" })).toBeNull();
    expect(rowFieldStatuses(undefined, "order_lines", { _id: "l1" })).toEqual({});
  });

  it.each([
    ["added", "lc__header--added"],
    ["changed", "lc__header--added"],
    ["removed", "lc__header--removed"],
    [null, null],
    ["other", null],
  ])("a %s row heads with %s", (status, expected) => {
    expect(headerStatusClass(status)).toBe(expected);
  });
});

describe("rows with the same fields", () => {
  const nested = { city: "x" };
  it.each([
    [{ a: 1, n: nested }, { a: 1, n: nested }, true],
    [{ a: 1, n: nested }, { a: 1, n: { city: "x" } }, false],
    [{ a: 1 }, { a: 1, b: undefined }, false],
    [{ a: 1 }, { a: 2 }, false],
    [null, {}, false],
  ])("%j and %j: %s", (a, b, same) => {
    expect(sameRowFields(a, b)).toBe(same);
  });
});
