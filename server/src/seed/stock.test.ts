import { describe, expect, it } from "vitest";
import type { StoredRecord } from "../db/records";
import { ITEM_CATEGORIES, LOT_STATUSES } from "../records/schema";
import { lotStatus } from "../records/save";
import { generateSeed } from "./generate";
import { ITEM_COUNT, LOTS_PER_WAREHOUSE, STANDING_ORDER_LINES } from "./stock";

const seededAt = new Date(Date.UTC(2027, 0, 10, 15, 0));
const data = generateSeed({ demoEmail: "demo@vantle.test", seededAt });
const byEntity = (entity: string) =>
  data.records.filter((r) => r.entity === entity).map((r) => r.record);
const byId = new Map(data.records.map((r) => [r.record._id, r]));
const items = byEntity("item");
const orders = byEntity("order");
const warehouses = byEntity("location").filter((l) => l.location_kind === "warehouse");

type Row = Record<string, any>;
const rows = (record: StoredRecord, list: string) => (record[list] ?? []) as Row[];

describe("the stock catalogue", () => {
  it("holds about 1,500 items with unique SKUs, a category, a unit and a shelf price", () => {
    expect(items).toHaveLength(ITEM_COUNT);
    expect(new Set(items.map((i) => i.item_sku)).size).toBe(ITEM_COUNT);
    for (const item of items) {
      expect(item.document_title).toBe(item.item_memo);
      expect(item.item_sku).toMatch(/^[A-Z]{2}-[A-Z0-9]+(-[A-Z0-9]+)*$/);
      expect(ITEM_CATEGORIES).toContain(item.item_category);
      expect(item.item_unit).toEqual(expect.any(String));
      const price = item.item_unit_price as number;
      expect(price).toBeGreaterThan(0);
      expect(Math.round(price * 100) % 10).toBe(9);
    }
    expect(new Set(items.map((i) => i.item_category))).toEqual(new Set(ITEM_CATEGORIES));
  });
});

describe("lotStatus", () => {
  it.each([
    [-1, "out"],
    [0, "out"],
    [1, "low"],
    [9, "low"],
    [10, "ok"],
    [480, "ok"],
  ])("calls a lot of %d units %s", (units, status) => {
    expect(lotStatus(units)).toBe(status);
  });
});

describe("the warehouses", () => {
  it("are six locations named Warehouse … with 100 to 200 lots of distinct items each", () => {
    expect(warehouses).toHaveLength(6);
    for (const warehouse of warehouses) {
      expect(warehouse.location_name).toMatch(/^Warehouse /);
      const lots = rows(warehouse, "location_lots");
      expect(lots.length).toBeGreaterThanOrEqual(LOTS_PER_WAREHOUSE.min);
      expect(lots.length).toBeLessThanOrEqual(LOTS_PER_WAREHOUSE.max);
      expect(new Set(lots.map((lot) => lot.lot_item._id)).size).toBe(lots.length);
      expect(new Set(lots.map((lot) => lot.lot_code)).size).toBe(lots.length);
    }
  });

  it("name a catalogue item in every lot, with a status that fits its units", () => {
    const lots = warehouses.flatMap((w) => rows(w, "location_lots"));
    for (const lot of lots) {
      const item = byId.get(lot.lot_item._id)!;
      expect(item.entity).toBe("item");
      expect(lot.lot_item).toMatchObject({
        entity: "item",
        item_memo: item.record.item_memo,
        item_sku: item.record.item_sku,
        item_unit_price: item.record.item_unit_price,
      });
      expect(lot.lot_status).toBe(lotStatus(lot.lot_available_units));
    }
    // Every status shows up, so the demo shows every tag colour and undraggable lots.
    expect(new Set(lots.map((lot) => lot.lot_status))).toEqual(new Set(LOT_STATUSES));
  });
});

describe("the orders", () => {
  const byTotal = [...orders].sort((a, b) => (b.order_total as number) - (a.order_total as number));
  const standing = byTotal.slice(0, 3);

  it("top the totals with three standing orders of one company, of 120, 180 and 250 lines", () => {
    expect(standing.map((o) => rows(o, "order_lines").length).sort((a, b) => a - b)).toEqual([
      ...STANDING_ORDER_LINES,
    ]);
    expect(new Set(standing.map((o) => o.order_company)).size).toBe(1);
    for (const order of standing) {
      const sum = rows(order, "order_lines").reduce((total, line) => total + line.line_amount, 0);
      expect(order.order_total).toBeCloseTo(sum, 2);
      for (const line of rows(order, "order_lines")) {
        expect(byId.get(line.line_item_id)?.record.item_sku).toBe(line.line_sku);
      }
    }
    expect(byTotal[3]!.order_total as number).toBeLessThan(standing[2]!.order_total as number);
  });

  it("give every order in progress a crew with exactly one running time entry", () => {
    const inProgress = orders.filter((o) => o.order_status === "in_progress");
    expect(inProgress.length).toBeGreaterThan(10);
    for (const order of inProgress) {
      const entries = rows(order, "order_crew").flatMap((crew) => crew.crew_time as Row[]);
      const running = entries.filter((entry) => entry.time_out_date === undefined);
      expect(running, order.document_number as string).toHaveLength(1);
      // It started within hours of seeding, and after every finished entry.
      const started = Date.parse(running[0]!.time_in_date);
      expect(seededAt.getTime() - started).toBeGreaterThan(0);
      expect(seededAt.getTime() - started).toBeLessThan(6 * 60 * 60 * 1000);
      for (const entry of entries.filter((e) => e.time_out_date !== undefined)) {
        expect(Date.parse(entry.time_out_date)).toBeLessThan(started);
        expect(Date.parse(entry.time_out_date)).toBeGreaterThan(Date.parse(entry.time_in_date));
      }
    }
  });

  it("make crews of staff members, and relate orders to companies and contacts by their titles", () => {
    const crews = orders.flatMap((o) => rows(o, "order_crew"));
    expect(crews.length).toBeGreaterThan(100);
    for (const crew of crews) {
      const staff = byId.get(crew.crew_staff_id)!;
      expect(staff.entity).toBe("staff");
      expect(crew.crew_name).toBe(staff.record.document_title);
    }
    const related = orders.flatMap((o) => rows(o, "order_related"));
    expect(new Set(related.map((r) => r.related_entity))).toEqual(new Set(["company", "contact"]));
    for (const row of related) {
      const target = byId.get(row.related_id)!;
      expect(target.entity).toBe(row.related_entity);
      expect(row).toMatchObject({
        related_title: target.record.document_title,
        related_number: target.record.document_number,
      });
    }
  });

  it("give every row of every list an id of its own", () => {
    const rowIds = data.records.flatMap(({ record }) =>
      ["order_lines", "order_crew", "order_related", "location_lots"].flatMap((list) =>
        rows(record, list).flatMap((row) => [
          row._id,
          ...((row.crew_time ?? []) as Row[]).map((entry) => entry._id),
        ]),
      ),
    );
    expect(rowIds.every((id) => /^[0-9a-f]{24}$/.test(id))).toBe(true);
    expect(new Set([...rowIds, ...byId.keys()]).size).toBe(rowIds.length + byId.size);
  });
});
