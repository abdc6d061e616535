import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startTestServer, type TestServer } from "../testing/harness";

let server: TestServer;
let token: string;

beforeAll(async () => {
  server = await startTestServer();
  token = await server.signIn();
});

afterAll(async () => {
  await server?.close();
});

async function call(path: string, body: unknown, as = token) {
  return server.post(path, body, { token: as });
}

/** Opens the caller's lookup of `entity` and answers getLookup's body. */
async function open(entity: string, section: string, as = token) {
  const reply = await call(
    "api/getLookup",
    {
      lookup: { lookup_section: section, lookup_entity: entity },
    },
    as,
  );
  expect(reply.status).toBe(200);
  return reply.body;
}

async function applyFilter(lookupDoc: unknown, filter: unknown, clear = false) {
  return call("api/updateLookup", { lookup: lookupDoc, filter, clear });
}

describe("user configuration", () => {
  it("holds the menu, entity names, zone, selects, drop rules, counters and user", async () => {
    const reply = await call("api/userConfig", {});
    expect(reply.status).toBe(200);
    const config = reply.body;
    expect(config.menuDoc.menu_default_section).toBe("Sales");
    expect(config.menuDoc.menu_configs.map((s: any) => s.menu_section)).toEqual([
      "Sales",
      "Field",
      "Stock",
      "Team",
    ]);
    expect(config.entityMap).toMatchObject({ order: "Orders", company: "Companies" });
    expect(config.defaultTZ).toBe("America/Chicago");
    expect(config.globalSelects.order_status[0]).toEqual({
      select_value: "draft",
      select_label: "Draft",
    });
    expect(config.dropRules.order.order_lines.order).toEqual({ drop_transfer_key: "order_lines" });
    // The seeded demo user has unopened links and tasks due today.
    expect(config.linkCount).toBeGreaterThan(0);
    expect(config.reminderCount).toBeGreaterThanOrEqual(3);
    expect(config.flagCount).toBeGreaterThan(0);
    expect(config.currentUserId).toBe(config.user.id);
  });

  it("gives staff no staff lookup, and refuses to open one", async () => {
    const staffToken = await server.signIn("hudson.ellis@vantle.test");
    const config = await call("api/userConfig", {}, staffToken);
    expect(config.body.menuDoc.menu_configs.map((s: any) => s.menu_section)).toEqual([
      "Sales",
      "Field",
      "Stock",
    ]);
    const refused = await call(
      "api/getLookup",
      { lookup: { lookup_section: "Team", lookup_entity: "staff" } },
      staffToken,
    );
    expect(refused.status).toBe(404);
  });

  it("answers the last lookup used, per user", async () => {
    const own = await server.signIn("evelyn.underwood@vantle.test");
    expect((await call("api/userConfig", {}, own)).body.lookupDoc).toBeUndefined();
    const opened = await open("location", "Field", own);
    const config = await call("api/userConfig", {}, own);
    expect(config.body.lookupDoc).toEqual(opened.lookupDoc);
    // An empty lookup request reopens it as well.
    const again = await call("api/getLookup", { lookup: {} }, own);
    expect(again.body.lookupDoc._id).toBe(opened.lookupDoc._id);
  });
});

describe("getLookup", () => {
  it("answers the table configuration and the first page with counts", async () => {
    const body = await open("order", "Sales");
    expect(body.lookupDoc).toMatchObject({
      lookup_section: "Sales",
      lookup_entity: "order",
      lookup_page: 0,
      lookup_view_style: "table_view",
    });
    expect(body.filterDoc).toEqual({});
    expect(body.tableColumns.length).toBeGreaterThan(3);
    expect(body.tableFilters.map((f: any) => f.section_key)).toContain("order_status");
    expect(body.tableSortings.map((s: any) => s.sort_key)).toContain("order_total");
    expect(body.results).toMatchObject({ hits_count: 2503, hits_pages: 101 });
    expect(body.results.hits).toHaveLength(25);
    // Without a chosen sort, orders come newest first.
    const dates = body.results.hits.map((h: any) => h.order_date);
    expect([...dates].sort().reverse()).toEqual(dates);
    // References travel as summaries.
    expect(body.results.hits[0].order_company).toMatchObject({
      _id: expect.any(String),
      document_title: expect.any(String),
    });
  });

  it("refuses a lookup id of another user", async () => {
    const mine = await open("company", "Sales");
    const other = await server.signIn("savannah.sutton@vantle.test");
    const reply = await call("api/getLookup", { lookup: mine.lookupDoc }, other);
    expect(reply.status).toBe(404);
  });
});

describe("the demo lookups", () => {
  it("list contacts over several pages with a next-contact column, filter and sort", async () => {
    const { lookupDoc, tableColumns, results } = await open("contact", "Sales");
    expect(results.hits_pages).toBeGreaterThanOrEqual(5);
    expect(tableColumns).toContainEqual(
      expect.objectContaining({
        table_column_key: "contact_next_contact",
        table_column_type: "next_contact",
      }),
    );
    const from = new Date(Date.now() - 2 * 24 * 60 * 60 * 1000).toISOString();
    const update = await applyFilter(lookupDoc, {
      contact_next_contact: { from, to: null },
      lookup_sort_key: "contact_next_contact",
      lookup_sort_direction: 1,
    });
    expect(update.status).toBe(200);
    const page = (await call("api/getLookup", { lookup: update.body.lookupDoc })).body;
    const times = page.results.hits.map((h: any) => Date.parse(h.contact_next_contact));
    expect(times.length).toBeGreaterThan(0);
    expect(times.every((t: number) => t >= Date.parse(from))).toBe(true);
    expect([...times].sort((a, b) => a - b)).toEqual(times);
    await applyFilter(update.body.lookupDoc, {}, true);
  });

  it("show status tags in colours of the shared palette", async () => {
    const { tableColumns } = await open("order", "Sales");
    const status = tableColumns.find((c: any) => c.table_column_type === "status_tag");
    for (const color of Object.values(status.tile_table_tag_colors)) {
      expect(color).toMatch(/^os-bg--(red|orange|yellow|green|blue|purple|gray)$/);
    }
  });
});

describe("filters, sorting and paging", () => {
  it("filters and sorts in the query, and keeps the filter with the lookup", async () => {
    const { lookupDoc } = await open("order", "Sales");
    const update = await applyFilter(lookupDoc, {
      order_status: "invoiced",
      lookup_sort_key: "order_total",
      lookup_sort_direction: 1,
    });
    expect(update.status).toBe(200);
    expect(update.body.no_changes).toBe(false);

    const page = (await call("api/getLookup", { lookup: update.body.lookupDoc })).body;
    expect(page.filterDoc).toEqual({
      order_status: "invoiced",
      lookup_sort_key: "order_total",
      lookup_sort_direction: 1,
    });
    const hits = page.results.hits;
    expect(hits.every((h: any) => h.order_status === "invoiced")).toBe(true);
    const totals = hits.map((h: any) => h.order_total);
    expect([...totals].sort((a, b) => a - b)).toEqual(totals);
    expect(page.results.hits_count).toBeLessThan(2500);

    const same = await applyFilter(lookupDoc, {
      lookup_sort_direction: 1,
      lookup_sort_key: "order_total",
      order_status: "invoiced",
    });
    expect(same.body.no_changes).toBe(true);

    const cleared = await applyFilter(lookupDoc, {}, true);
    expect(cleared.body.no_changes).toBe(false);
    const all = (await call("api/getLookup", { lookup: cleared.body.lookupDoc })).body;
    expect(all.filterDoc).toEqual({});
    expect(all.results.hits_count).toBe(2503);
  });

  it.each([
    [
      "text contains, any case",
      "company",
      "Sales",
      { company_name: "RIVER" },
      (h: any) => /river/i.test(h.company_name),
    ],
    [
      "a reference",
      "contact",
      "Sales",
      "firstCompany",
      (h: any, ref: string) => h.contact_company._id === ref,
    ],
    [
      "a date range",
      "order",
      "Sales",
      { order_date: { from: "2026-11-01", to: "2026-11-30" } },
      (h: any) => h.order_date >= "2026-11-01" && h.order_date <= "2026-11-30T23:59:59.999Z",
    ],
    [
      "a nested field",
      "location",
      "Field",
      { location_city: "Franklin" },
      (h: any) => h.location_address.city === "Franklin",
    ],
  ])("filters by %s", async (_case, entity, section, filter, matches) => {
    const { lookupDoc, results } = await open(entity, section);
    let sent = filter as Record<string, unknown>;
    let ref = "";
    if (filter === "firstCompany") {
      ref = results.hits[0].contact_company._id;
      sent = { contact_company: results.hits[0].contact_company };
    }
    const update = await applyFilter(lookupDoc, sent);
    expect(update.status).toBe(200);
    const page = (await call("api/getLookup", { lookup: update.body.lookupDoc })).body;
    expect(page.results.hits.length).toBeGreaterThan(0);
    expect(page.results.hits.every((h: any) => matches(h, ref))).toBe(true);
    await applyFilter(lookupDoc, {}, true);
  });

  it.each([
    [{ "company_name') OR 1=1 --": "x" }, "Unknown filter of company: company_name') OR 1=1 --"],
    [{ company_website: "x" }, "Unknown filter of company: company_website"],
    [{ lookup_sort_key: "body" }, "Unknown sort of company: body"],
    [
      { lookup_sort_key: "company_name", lookup_sort_direction: 2 },
      "lookup_sort_direction must be 1 or -1",
    ],
    [{ company_status: 3 }, "Filter company_status takes one option value"],
    [{ company_zone: { _id: "nope" } }, "Filter company_zone names no zone record: nope"],
  ])("refuses the filter %j", async (filter, message) => {
    const { lookupDoc } = await open("company", "Sales");
    const reply = await applyFilter(lookupDoc, filter);
    expect(reply.status).toBe(400);
    expect(reply.body.error).toBe(message);
  });

  it("pages within the pages there are and answers the rows of that page", async () => {
    const first = await open("order", "Sales");
    const paged = await call("api/pageLookup", {
      lookup: { ...first.lookupDoc, lookup_page: 2 },
    });
    expect(paged.body.lookupDoc.lookup_page).toBe(2);
    const page3 = (await call("api/getLookup", { lookup: paged.body.lookupDoc })).body;
    expect(page3.results.hits[0]._id).not.toBe(first.results.hits[0]._id);

    const past = await call("api/pageLookup", { lookup: { ...first.lookupDoc, lookup_page: 150 } });
    expect(past.body.lookupDoc.lookup_page).toBe(100);
    const bad = await call("api/pageLookup", { lookup: { ...first.lookupDoc, lookup_page: -1 } });
    expect(bad.status).toBe(400);

    // A new filter starts again at the first page.
    const filtered = await applyFilter(paged.body.lookupDoc, { order_status: "draft" });
    expect(filtered.body.lookupDoc.lookup_page).toBe(0);
    await applyFilter(paged.body.lookupDoc, {}, true);
  });

  it("stores an offered view style and refuses others", async () => {
    const { lookupDoc } = await open("location", "Field");
    const map = await call("api/setLookupViewStyle", {
      lookup_id: lookupDoc._id,
      view_style: "map_view",
    });
    expect(map.body.lookupDoc.lookup_view_style).toBe("map_view");
    const again = await open("location", "Field");
    expect(again.lookupDoc.lookup_view_style).toBe("map_view");
    expect(again.vantleViewTypes.map((v: any) => v.vantle_view_style)).toEqual([
      "table_view",
      "map_view",
    ]);
    const refused = await call("api/setLookupViewStyle", {
      lookup_id: lookupDoc._id,
      view_style: "tree_view",
    });
    expect(refused.status).toBe(400);
  });
});
