/**
 * The third pass of the demo data set: the stock catalogue, the warehouses
 * with their lots, three large standing orders, the crews of current orders
 * with their time entries, and the records some orders are related to.
 * It draws from a generator of its own, so the records of the earlier
 * passes stay as they were (it only adds lists to existing orders).
 */
import type { EntityName } from "../db/entities";
import type { StoredRecord } from "../db/records";
import { lotStatus } from "../records/save";
import { ORDER_TAGS, type ITEM_TAGS } from "../records/schema";
import type { IdSource } from "./generate";
import { base, noonInChicago, SEED_BASE_DATE } from "./generate";
import type { CityPool } from "./pools";
import type { Random } from "./random";
import { STOCK_CATEGORIES, STOCK_GRADES, WAREHOUSE_TOWNS } from "./stockPools";

/** Items in the catalogue. */
export const ITEM_COUNT = 1500;
/** Lines of the three standing orders. */
export const STANDING_ORDER_LINES = [120, 180, 250] as const;
/** Lots each warehouse holds, at least and at most. */
export const LOTS_PER_WAREHOUSE = { min: 100, max: 200 } as const;

const DAY_MS = 24 * 60 * 60 * 1000;
const HOUR_MS = 60 * 60 * 1000;

export interface StockContext {
  random: Random;
  ids: IdSource;
  /** When the data set is seeded: running time entries started a few hours before. */
  seededAt: number;
  cities: readonly CityPool[];
  /** A service district of the town (the zone a record there belongs to). */
  districtOf(city: CityPool): string;
  companies: readonly {
    company: StoredRecord;
    contacts: StoredRecord[];
    locations: StoredRecord[];
  }[];
  /** The orders made so far; crews and related records are added to them. */
  orders: readonly StoredRecord[];
  /** Staff records of the field staff (crews are drawn from them). */
  fieldStaff: readonly StoredRecord[];
  add(entity: EntityName, record: StoredRecord): StoredRecord;
}

/** How a lot names its item: enough to show, open, price and drag it without a lookup. */
export interface LotItem {
  _id: string;
  entity: "item";
  document_title: string;
  document_number: string;
  item_memo: string;
  item_sku: string;
  item_unit: string;
  item_unit_price: number;
}

export function addStock(ctx: StockContext): void {
  const items = addItems(ctx);
  addWarehouses(ctx, items);
  const standing = addStandingOrders(ctx, items);
  for (const order of [...ctx.orders, ...standing]) addCrew(ctx, order);
  addRelated(ctx, standing);
}

function addItems({ random, ids, add }: StockContext): StoredRecord[] {
  const all = STOCK_CATEGORIES.flatMap((category) =>
    category.products.flatMap((product) =>
      product.sizes.flatMap(([size, sizeCode], sizeIndex) =>
        STOCK_GRADES.map((grade) => ({ category, product, size, sizeCode, sizeIndex, grade })),
      ),
    ),
  );
  const chosen = random
    .shuffled(all)
    .slice(0, ITEM_COUNT)
    .map((c) => ({
      ...c,
      sku: [c.category.code, c.product.code, c.sizeCode, c.grade.code]
        .filter((part) => part !== "")
        .join("-"),
    }))
    .sort((a, b) => (a.sku < b.sku ? -1 : a.sku > b.sku ? 1 : 0));
  return chosen.map((c, index) => {
    const memo = [c.product.name, c.size].filter((part) => part !== "").join(" ");
    const name = c.grade.label === "" ? memo : `${memo}, ${c.grade.label}`;
    const tags: (typeof ITEM_TAGS)[number][] = [random.chance(0.8) ? "stocked" : "special-order"];
    if (c.category.category === "landscaping" && random.chance(0.5)) tags.push("seasonal");
    if (c.product.code === "SLT" || c.product.code === "FRT") tags.push("hazmat");
    const created = SEED_BASE_DATE.getTime() - random.int(300, 900) * DAY_MS;
    return add("item", {
      ...base(ids.next(), name, `IT-${1001 + index}`, created),
      item_memo: name,
      item_sku: c.sku,
      item_unit: c.grade.unit ?? c.product.unit,
      item_unit_price: price(c.product.price * (1 + 0.35 * c.sizeIndex) * c.grade.factor),
      item_category: c.category.category,
      document_tags: tags,
    });
  });
}

/** A shelf price: whole cents ending in 9, never below $0.49. */
function price(dollars: number): number {
  const dimes = Math.max(4, Math.floor((dollars * 100) / 10));
  return (dimes * 10 + 9) / 100;
}

export function lotItem(item: StoredRecord): LotItem {
  return {
    _id: item._id,
    entity: "item",
    document_title: String(item.document_title),
    document_number: String(item.document_number),
    item_memo: String(item.item_memo),
    item_sku: String(item.item_sku),
    item_unit: String(item.item_unit),
    item_unit_price: item.item_unit_price as number,
  };
}

function addWarehouses(ctx: StockContext, items: readonly StoredRecord[]): void {
  const { random, ids, add } = ctx;
  WAREHOUSE_TOWNS.forEach((town, index) => {
    const city = ctx.cities.find((c) => c.name === town)!;
    const name = `Warehouse ${town}`;
    const created = SEED_BASE_DATE.getTime() - random.int(900, 1200) * DAY_MS;
    const count = random.int(LOTS_PER_WAREHOUSE.min, LOTS_PER_WAREHOUSE.max);
    const lots = random
      .shuffled(items)
      .slice(0, count)
      .map((item, lot) => {
        const roll = random.float(0, 1);
        const expensive = (item.item_unit_price as number) > 300;
        const units =
          roll < 0.12
            ? 0
            : roll < 0.3
              ? random.int(1, 9)
              : expensive
                ? random.int(10, 24)
                : random.int(10, 480);
        return {
          _id: ids.next(),
          lot_item: lotItem(item),
          lot_code: `${city.code}-${String(lot + 1).padStart(4, "0")}`,
          lot_available_units: units,
          lot_status: lotStatus(units),
        };
      });
    add("location", {
      ...base(ids.next(), name, `L-W0${index + 1}`, created),
      location_name: name,
      location_kind: "warehouse",
      location_zone: ctx.districtOf(city),
      location_address: {
        street: `${random.int(100, 9899)} Industrial Park Dr`,
        city: city.name,
        state: "TN",
        postal_code: random.pick(city.postalCodes),
        country: "US",
      },
      location_loc: {
        type: "Point",
        coordinates: [
          round(city.lng + random.float(-0.03, 0.03), 6),
          round(city.lat + random.float(-0.025, 0.025), 6),
        ],
      },
      location_photos: [],
      location_notes: "Dock doors open 6 am to 4 pm; sign in at the office.",
      location_lots: lots,
    });
  });
}

/** The company whose standing orders top the orders by total (a builder keeps job sites stocked). */
const STANDING_COMPANY = "Natchez Trace Builders";

function addStandingOrders(ctx: StockContext, items: readonly StoredRecord[]): StoredRecord[] {
  const { random, ids, add } = ctx;
  // Small data sets (a scale under 1) may not have it: then the first company.
  const parts =
    ctx.companies.find((p) => p.company.company_name === STANDING_COMPANY) ?? ctx.companies[0]!;
  const companyName = String(parts.company.company_name);
  const billing = parts.contacts.filter((c) =>
    (c.document_tags as string[] | undefined)?.includes("billing"),
  );
  const firstNumber = 10001 + ctx.orders.length;
  return STANDING_ORDER_LINES.map((lineCount, index) => {
    const date =
      SEED_BASE_DATE.getTime() - (270 - index * 90) * DAY_MS - random.int(0, 6) * HOUR_MS;
    const lines = random
      .shuffled(items)
      .slice(0, lineCount)
      .map((item, line) => {
        const unitPrice = item.item_unit_price as number;
        const quantity = unitPrice > 300 ? random.int(1, 4) : random.int(5, 60);
        return {
          _id: ids.next(),
          line_number: line + 1,
          line_item_id: item._id,
          line_sku: item.item_sku,
          line_description: item.item_memo,
          line_unit: item.item_unit,
          line_quantity: quantity,
          line_unit_price: unitPrice,
          line_amount: round(quantity * unitPrice, 2),
        };
      });
    const number = `SO-${firstNumber + index}`;
    const categories = new Set(
      lines.map((line) => items.find((i) => i._id === line.line_item_id)!.item_category),
    );
    return add("order", {
      ...base(ids.next(), `${number} ${companyName}`, number, date),
      order_number: number,
      order_company: parts.company._id,
      order_contact: random.pick(parts.contacts)._id,
      order_location: random.pick(parts.locations)._id,
      order_staff: random.pick(ctx.fieldStaff)._id,
      order_status: "in_progress",
      order_date: iso(date),
      order_due_date: noonInChicago(SEED_BASE_DATE.getTime() + (30 + index * 30) * DAY_MS),
      ...(billing.length > 0 ? { order_billing_contact: random.pick(billing)._id } : {}),
      document_tags: ORDER_TAGS.filter((tag) => categories.has(tag)),
      order_notes: `Standing order ${index + 1} of 3: job-site trailers restocked every week.`,
      order_lines: lines,
      order_total: round(
        lines.reduce((sum, line) => sum + line.line_amount, 0),
        2,
      ),
    });
  });
}

const WORKING = new Set(["scheduled", "in_progress", "completed", "invoiced"]);
const CREW_ROLES = ["Technician", "Technician", "Apprentice", "Electrician", "Plumber"];

/**
 * A crew on the orders of the last three months that are scheduled or under
 * way or done, and on every order in progress: the assigned staff member
 * leads, up to two others help. Done orders have their hours logged; an
 * order in progress has hours of the last days and one entry still running.
 */
function addCrew(ctx: StockContext, order: StoredRecord): void {
  const { random, ids } = ctx;
  const status = String(order.order_status);
  const date = Date.parse(String(order.order_date));
  const recent = SEED_BASE_DATE.getTime() - date < 90 * DAY_MS;
  if (status !== "in_progress" && !(recent && WORKING.has(status))) return;
  const lead = ctx.fieldStaff.find((s) => s._id === order.order_staff) ?? ctx.fieldStaff[0]!;
  const others = random
    .shuffled(ctx.fieldStaff.filter((s) => s._id !== lead._id))
    .slice(0, random.int(0, 2));
  const crew = [lead, ...others].map((member, index) => {
    const entries: Record<string, unknown>[] = [];
    if (status !== "scheduled") {
      // Hours on days after the order (done) or on the days before seeding (in progress).
      const from = status === "in_progress" ? ctx.seededAt - 3 * DAY_MS : date + DAY_MS;
      for (let day = 0, n = random.int(1, 3); day < n; day++) {
        const timeIn =
          morning(Math.max(date, from + day * DAY_MS)) + random.int(0, 6) * 15 * 60_000;
        if (timeIn < date) continue;
        const timeOut = timeIn + random.int(12, 36) * 15 * 60_000;
        // Never a finished entry after the running one began.
        if (status === "in_progress" && timeOut > ctx.seededAt - 5 * HOUR_MS) continue;
        entries.push({ _id: ids.next(), time_in_date: iso(timeIn), time_out_date: iso(timeOut) });
      }
    }
    if (status === "in_progress" && index === 0) {
      entries.push({
        _id: ids.next(),
        time_in_date: iso(ctx.seededAt - random.int(4, 20) * 15 * 60_000),
      });
    }
    return {
      _id: ids.next(),
      crew_staff_id: member._id,
      crew_name: String(member.document_title),
      crew_role: index === 0 ? "Lead technician" : random.pick(CREW_ROLES),
      crew_time: entries,
    };
  });
  order.order_crew = crew;
}

/**
 * Related records: the standing orders name a few contacts of their company
 * and a supplier; about one recent order in ten names another contact or company.
 */
function addRelated(ctx: StockContext, standing: readonly StoredRecord[]): void {
  const { random, ids } = ctx;
  const partsOf = new Map(ctx.companies.map((p) => [p.company._id, p]));
  const row = (entity: "company" | "contact", record: StoredRecord) => ({
    _id: ids.next(),
    related_id: record._id,
    related_entity: entity,
    related_title: String(record.document_title),
    related_number: String(record.document_number),
  });
  for (const order of ctx.orders) {
    const recent = SEED_BASE_DATE.getTime() - Date.parse(String(order.order_date)) < 120 * DAY_MS;
    if (!recent || !random.chance(0.1)) continue;
    const parts = partsOf.get(order.order_company as string)!;
    const contact = random.pick(parts.contacts.filter((c) => c._id !== order.order_contact));
    order.order_related = random.chance(0.6)
      ? [row("contact", contact)]
      : [row("company", random.pick(ctx.companies).company)];
  }
  for (const order of standing) {
    const parts = partsOf.get(order.order_company as string)!;
    const supplier = random.pick(ctx.companies.filter((p) => p !== parts)).company;
    order.order_related = [
      ...random
        .shuffled(parts.contacts)
        .slice(0, 2)
        .map((contact) => row("contact", contact)),
      row("company", supplier),
    ];
  }
}

/** 7 am in Tennessee (13:00 UTC, or 12:00 in summer time; near enough) on the day of `ms`. */
function morning(ms: number): number {
  return Math.floor(ms / DAY_MS) * DAY_MS + 13 * HOUR_MS;
}

function iso(ms: number): string {
  return new Date(ms).toISOString();
}

function round(value: number, digits: number): number {
  const factor = 10 ** digits;
  return Math.round(value * factor) / factor;
}
