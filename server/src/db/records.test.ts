import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { generateSeed } from "../seed/generate";
import { openDatabase, type Db } from "./database";
import { QueryError, RecordStore, type RecordQuery } from "./records";

let dir: string;
let db: Db;
let store: RecordStore;
const seed = generateSeed({ demoEmail: "demo@vantle.test" });
const orders = seed.records.filter((r) => r.entity === "order").map((r) => r.record);

beforeAll(() => {
  dir = mkdtempSync(path.join(tmpdir(), "vantle-records-test-"));
  db = openDatabase(dir);
  store = new RecordStore(db);
  db.transaction(() => {
    for (const { entity, record } of seed.records)
      store.insert(entity, record, "2026-11-30T00:00:00Z");
  })();
});

afterAll(() => {
  db?.close();
  rmSync(dir, { recursive: true, force: true });
});

describe("RecordStore.find", () => {
  it("filters, sorts and pages with a total over all pages", () => {
    const query: RecordQuery = {
      filters: [{ field: "order_status", op: "eq", value: "invoiced" }],
      sort: { field: "order_total", direction: -1 },
      limit: 10,
    };
    const expected = orders
      .filter((o) => o.order_status === "invoiced")
      .sort((a, b) => (b.order_total as number) - (a.order_total as number));

    const first = store.find("order", query);
    const second = store.find("order", { ...query, offset: 10 });

    expect(first.total).toBe(expected.length);
    expect([...first.rows, ...second.rows].map((o) => o.order_total)).toEqual(
      expected.slice(0, 20).map((o) => o.order_total),
    );
  });

  it.each([
    [
      { field: "company_name", op: "contains", value: "SUPPLY" },
      (r: any) => /supply/i.test(r.company_name),
    ],
    [
      { field: "company_status", op: "eq", value: "active" },
      (r: any) => r.company_status === "active",
    ],
    [{ field: "inactive", op: "eq", value: false }, () => true],
    [
      { field: "created_at", op: "gte", value: "2025-06-01" },
      (r: any) => r.created_at >= "2025-06-01",
    ],
  ] as const)("applies %o", (filter, matches) => {
    const companies = seed.records.filter((r) => r.entity === "company").map((r) => r.record);
    const page = store.find("company", { filters: [filter as any], limit: 500 });
    expect(page.rows.map((r) => r._id).sort()).toEqual(
      companies
        .filter(matches)
        .map((r) => r._id)
        .sort(),
    );
  });

  it("filters on nested fields such as a location's city", () => {
    const page = store.find("location", {
      filters: [{ field: "location_address.city", op: "eq", value: "Franklin" }],
      limit: 500,
    });
    expect(page.total).toBeGreaterThan(0);
    expect(
      page.rows.every((r) => (r.location_address as { city: string }).city === "Franklin"),
    ).toBe(true);
  });

  it.each([
    ["an unknown entity", "invoice", { limit: 10 }],
    [
      "an undeclared field",
      "order",
      { filters: [{ field: "order_secret", op: "eq", value: "x" }], limit: 10 },
    ],
    [
      "SQL in a field name",
      "order",
      { sort: { field: "order_total) DESC; DROP TABLE records; --", direction: 1 }, limit: 10 },
    ],
    [
      "a value of the wrong kind",
      "order",
      { filters: [{ field: "order_total", op: "gte", value: "100" }], limit: 10 },
    ],
    [
      "an unknown operation",
      "order",
      { filters: [{ field: "order_status", op: "like", value: "%" }], limit: 10 },
    ],
    ["a page size of 0", "order", { limit: 0 }],
    ["a negative offset", "order", { limit: 10, offset: -1 }],
  ])("refuses %s", (_case, entity, query) => {
    expect(() => store.find(entity, query as RecordQuery)).toThrow(QueryError);
    expect(store.count("order")).toBe(orders.length);
  });
});
