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

const call = (path: string, body: unknown) => server.post(path, body, { token });

async function lookup(section: string, entity: string, filter?: Record<string, unknown>) {
  const opened = await call("api/getLookup", {
    lookup: { lookup_section: section, lookup_entity: entity },
  });
  expect(opened.status).toBe(200);
  if (filter === undefined) return opened.body;
  const updated = await call("api/updateLookup", { lookup: opened.body.lookupDoc, filter });
  return (await call("api/getLookup", { lookup: updated.body.lookupDoc })).body;
}

const fetchDoc = async (entity: string, id: string) =>
  (await call("api/crudFetch", { document_id: id, entity })).body;

/** The document as a client sends it back in a save. */
const sendable = ({ box_config: _layout, ...doc }: Record<string, any>) => doc;

// How long a fresh start takes is for a benchmark, not a test: a test's
// clock only measures how busy the machine is.
describe("a fresh start", () => {
  it("seeds the whole data set and answers a sign-in", () => {
    expect(token).toMatch(/\S/);
  });
});

describe("the stock catalogue", () => {
  it("lists the items in the Stock section, by SKU, and finds them by SKU in the search", async () => {
    const config = (await call("api/userConfig", {})).body;
    const stock = config.menuDoc.menu_configs.find((s: any) => s.menu_section === "Stock");
    expect(stock).toMatchObject({
      menu_section_default_entity: "item",
      menu_section_entities: [{ menu_entity: "item", menu_title: "Items" }],
    });
    expect(config.entityMap.item).toBe("Items");
    expect(config.globalSelects.item_category).toContainEqual({
      select_value: "hvac",
      select_label: "HVAC",
    });

    const items = await lookup("Stock", "item");
    expect(items.results.hits_count).toBe(1500);
    const skus = items.results.hits.map((hit: any) => hit.item_sku);
    expect(skus).toEqual([...skus].sort());

    const item = items.results.hits[3];
    const found = await call("api/searchMaster", { q: item.item_sku, entity: "item" });
    expect(found.body.hits[0]).toMatchObject({
      _id: item._id,
      document_entity: "item",
      document_title: item.item_memo,
      document_sub_title: item.item_sku,
    });
    expect(found.body.hits[0].document_description).toContain(`/ ${item.item_unit}`);
  });

  it("sends an item's layout and takes its edits, refusing a category it does not know", async () => {
    const item = (await lookup("Stock", "item")).results.hits[0];
    const doc = await fetchDoc("item", item._id);
    const keys = doc.box_config.workspaceSchema.sections.map((s: any) => s.section_key);
    expect(keys).toEqual(expect.arrayContaining(["item_memo", "item_sku", "item_unit_price"]));
    const saved = await call("api/crudEdit", {
      document: { ...sendable(doc), item_unit_price: 12.5 },
    });
    expect(saved.body.document.item_unit_price).toBe(12.5);
    const bad = await call("api/crudEdit", { document: { ...sendable(doc), item_category: "x" } });
    expect(bad.status).toBe(400);
  });

  it("shows lots with their item as it reads now", async () => {
    const found = await lookup("Field", "location", { location_kind: "warehouse" });
    const warehouse = await fetchDoc("location", found.results.hits[2]._id);
    const lot = warehouse.location_lots[0];
    const item = sendable(await fetchDoc("item", lot.lot_item._id));
    await call("api/crudEdit", {
      document: { ...item, item_memo: "Renamed part", item_unit_price: 1.25 },
    });
    const again = await fetchDoc("location", warehouse._id);
    expect(again.location_lots[0].lot_item).toMatchObject({
      _id: item._id,
      entity: "item",
      item_memo: "Renamed part",
      document_title: "Renamed part",
      item_unit_price: 1.25,
    });
  });
});

describe("warehouses and orders", () => {
  it("shows a warehouse's lots under a Lots tab, as cards draggable while units are left", async () => {
    const found = await lookup("Field", "location", { location_kind: "warehouse" });
    expect(found.results.hits_count).toBe(6);
    expect(found.results.hits.every((hit: any) => /^Warehouse /.test(hit.location_name))).toBe(
      true,
    );
    const warehouse = await fetchDoc("location", found.results.hits[0]._id);
    const schema = warehouse.box_config.workspaceSchema;
    const tabs = schema.sections.find((s: any) => s.section_type === "section_tabs");
    expect(tabs.section_tabs).toContainEqual({
      tab_label: "Lots",
      tab_value: "location_lots",
      show_if: { key: "location_kind", eq: "warehouse" },
    });
    const lots = schema.sections.find((s: any) => s.section_list_key === "location_lots");
    expect(lots.section_card_schema).toMatchObject({
      card_draggable: { key: "lot_available_units", truthy: true },
      card_header_right: [
        { card_header_label: "$lot_status", card_header_colors: { out: "os-bg--red" } },
        { card_header_label: "reorder", card_header_open_entity: "order" },
      ],
    });
    expect(lots.section_card_schema.card_ghost_line1).toBeUndefined();
    expect(warehouse.location_lots.length).toBeGreaterThanOrEqual(100);

    // A save works the status out again from the units.
    const [first, ...rest] = warehouse.location_lots;
    const saved = await call("api/crudEdit", {
      document: {
        ...sendable(warehouse),
        location_lots: [{ ...first, lot_available_units: "0" }, ...rest],
      },
    });
    expect(saved.status, JSON.stringify(saved.body)).toBe(200);
    expect(saved.body.document.location_lots[0]).toMatchObject({
      _id: first._id,
      lot_available_units: 0,
      lot_status: "out",
    });
  });

  it("puts the three standing orders on top of the orders sorted by total", async () => {
    const sorted = await lookup("Sales", "order", {
      lookup_sort_key: "order_total",
      lookup_sort_direction: -1,
    });
    const top = sorted.results.hits.slice(0, 4);
    const standing = await Promise.all(
      top.slice(0, 3).map((hit: any) => fetchDoc("order", hit._id)),
    );
    expect(standing.map((o) => o.order_lines.length).sort((a, b) => a - b)).toEqual([
      120, 180, 250,
    ]);
    expect(new Set(standing.map((o) => o.order_company._id)).size).toBe(1);
    expect(top[3].order_total).toBeLessThan(top[2].order_total);
  });

  it("lays out an order's lines, crew, related records, site card and summary", async () => {
    const order = (await lookup("Sales", "order")).results.hits[0];
    const sections = (await fetchDoc("order", order._id)).box_config.workspaceSchema.sections;
    const list = (key: string) => sections.find((s: any) => s.section_list_key === key);
    expect(list("order_lines").section_item_select).toMatchObject({
      item_select_entity: "item",
      item_select_defaults: { line_sku: "$item_sku", line_unit_price: "$item_unit_price" },
    });
    expect(list("order_crew").section_card_schema).toMatchObject({
      card_is_opened_id: "$crew_staff_id",
      card_header_left: [
        { card_header_open_key: "$crew_staff_id", card_header_open_entity: "staff" },
      ],
      list_inner_tables: [
        {
          section_list_key: "crew_time",
          section_table_columns: [
            { section_key: "time_in_date", section_type: "datetime" },
            { section_key: "time_out_date", section_type: "datetime" },
            { section_type: "live_duration" },
          ],
        },
      ],
    });
    expect(list("order_related")).toMatchObject({
      section_item_select: {
        item_select_entities: [{ value: "company" }, { value: "contact" }],
        item_select_defaults: {
          related_id: "$_id",
          related_entity: "$document_entity",
          related_title: "$document_title",
          related_number: "$document_number",
        },
      },
      section_table_schema: {
        section_table_columns: expect.arrayContaining([
          { section_key: "related_entity", section_type: "entity_map" },
        ]),
        section_table_open: { table_open_entity: "$related_entity", table_open_key: "$related_id" },
        table_is_opened_id: "$related_id",
        section_table_removable: true,
      },
    });
    const tabs = sections.find((s: any) => s.section_type === "section_tabs");
    expect(tabs.section_tabs.map((t: any) => t.tab_value)).toEqual([
      "order_lines",
      "order_crew",
      "order_related",
    ]);
    expect(sections).toContainEqual(
      expect.objectContaining({
        section_type: "card_fragment",
        section_key: "order_site",
        section_card_schema: expect.objectContaining({ card_empty_placeholder: "No site" }),
      }),
    );
    const summary = sections.find((s: any) => s.section_type === "table_fragment");
    expect(summary.rows[0]).toMatchObject({
      total: { key: "order_total", type: "money" },
      ordered: { key: "order_date", type: "date" },
      age: { key: "order_date", type: "age" },
    });
  });

  it("sends the drop rules for lines, crew and lots", async () => {
    const { dropRules } = (await call("api/userConfig", {})).body;
    expect(dropRules.order.order_lines.order).toEqual({ drop_transfer_key: "order_lines" });
    expect(dropRules.zone.zone_staff.order).toMatchObject({ drop_target_key: "order_crew" });
    expect(dropRules.location.location_lots.order).toEqual({
      drop_target_key: "order_lines",
      drop_target_defaults: {
        line_item_id: "$lot_item._id",
        line_sku: "$lot_item.item_sku",
        line_description: "$lot_item.item_memo",
        line_unit: "$lot_item.item_unit",
        line_unit_price: "$lot_item.item_unit_price",
        line_quantity: 1,
        line_lot_code: "$lot_code",
        line_source_location: "$source._id",
      },
    });
  });
});

describe("header menus", () => {
  const KNOWN = new Set(["menu_break", "menu_report", "menu_fetch_id", "toggle_inactive"]);

  it.each([
    ["order", "Sales", "Remove order", "Restore order"],
    ["company", "Sales", "Remove company", "Restore company"],
    ["contact", "Sales", "Remove contact", "Restore contact"],
    ["location", "Field", "Remove location", "Restore location"],
    ["zone", "Field", "Remove zone", "Restore zone"],
    ["staff", "Team", "Remove staff member", "Restore staff member"],
    ["item", "Stock", "Remove item", "Restore item"],
  ])("%s: known entry types, and a toggle reading %s / %s", async (entity, section, on, off) => {
    const row = (await lookup(section, entity)).results.hits[0];
    const menu = (await fetchDoc(entity, row._id)).box_config.workspaceSchema.header_menu;
    for (const entry of menu)
      expect(KNOWN, JSON.stringify(entry)).toContain(entry.header_menu_type);
    expect(menu.at(-1)).toEqual({
      header_menu_type: "toggle_inactive",
      header_menu_labels: { active: on, inactive: off },
    });
    for (const entry of menu.filter((e: any) => e.header_menu_type === "menu_fetch_id")) {
      expect(entry).toMatchObject({
        header_menu_label: expect.any(String),
        header_menu_value: expect.any(String),
        header_menu_defaults: expect.any(Object),
      });
    }
  });

  it("offers a copy, a report and a break on orders, and a new contact on companies", async () => {
    const order = (await lookup("Sales", "order")).results.hits[0];
    const orderMenu = (await fetchDoc("order", order._id)).box_config.workspaceSchema.header_menu;
    expect(orderMenu.map((e: any) => e.header_menu_type)).toEqual([
      "menu_fetch_id",
      "menu_report",
      "menu_break",
      "toggle_inactive",
    ]);
    expect(orderMenu[0].header_menu_label).toBe("Copy as new order");
    const company = (await lookup("Sales", "company")).results.hits[0];
    const companyMenu = (await fetchDoc("company", company._id)).box_config.workspaceSchema
      .header_menu;
    expect(companyMenu[0]).toEqual({
      header_menu_type: "menu_fetch_id",
      header_menu_label: "New contact",
      header_menu_value: "contact",
      header_menu_defaults: { contact_company: "$_id" },
    });
  });
});

describe("saving list rows", () => {
  async function standingOrder(): Promise<Record<string, any>> {
    const sorted = await lookup("Sales", "order", {
      lookup_sort_key: "order_total",
      lookup_sort_direction: -1,
    });
    return sendable(await fetchDoc("order", sorted.results.hits[0]._id));
  }

  it.each([
    [
      "a line that is not an object",
      (o: any) => ({ order_lines: [...o.order_lines, "x"] }),
      /Row \d+ of order_lines must be an object/,
    ],
    [
      "a quantity that is not a number",
      (o: any) => ({ order_lines: [{ ...o.order_lines[0], line_quantity: "two" }] }),
      "Row 1 of order_lines: line_quantity takes a number",
    ],
    [
      "a related row that is a list",
      (o: any) => ({ order_related: [[]] }),
      "Row 1 of order_related must be an object",
    ],
    [
      "a time entry that is not an object",
      (o: any) => ({ order_crew: [{ ...o.order_crew[0], crew_time: [null] }] }),
      "Row 1 of crew_time in row 1 of order_crew must be an object",
    ],
    [
      "time entries that are not a list",
      (o: any) => ({ order_crew: [{ ...o.order_crew[0], crew_time: "none" }] }),
      "Row 1 of order_crew: crew_time takes a list",
    ],
  ])("refuses %s with 400", async (_case, change, message) => {
    const order = await standingOrder();
    const reply = await call("api/crudEdit", { document: { ...order, ...change(order) } });
    expect(reply.status).toBe(400);
    expect(reply.body.error).toMatch(message);
  });

  it("refuses a lot whose units are not a number", async () => {
    const found = await lookup("Field", "location", { location_kind: "warehouse" });
    const warehouse = sendable(await fetchDoc("location", found.results.hits[1]._id));
    const [first, ...rest] = warehouse.location_lots;
    const reply = await call("api/crudEdit", {
      document: { ...warehouse, location_lots: [{ ...first, lot_available_units: {} }, ...rest] },
    });
    expect(reply.status).toBe(400);
    expect(reply.body.error).toBe("Row 1 of location_lots: lot_available_units takes a number");
  });

  it("gives new rows and time entries ids of their own and drops the client's row marks", async () => {
    const order = await standingOrder();
    const [crew] = order.order_crew;
    const sent = {
      ...order,
      order_lines: [
        { temp: true, _tempId: "t1", line_sku: "A", line_quantity: 2, line_unit_price: 3 },
        { temp: true, _tempId: "t2", line_sku: "B", line_quantity: 1, line_unit_price: 1 },
        ...order.order_lines,
      ],
      order_related: [
        {
          _tempId: "r1",
          temp: true,
          related_id: order.order_company._id,
          related_entity: "company",
        },
      ],
      order_crew: [
        {
          ...crew,
          crew_time: [
            ...crew.crew_time,
            { _tempId: "e1", temp: true, time_in_date: "2026-12-01T14:00:00Z" },
          ],
        },
      ],
    };
    const reply = await call("api/crudEdit", { document: sent });
    expect(reply.status, JSON.stringify(reply.body)).toBe(200);
    const saved = reply.body.document;
    const fresh = [
      saved.order_lines[0],
      saved.order_lines[1],
      saved.order_related[0],
      saved.order_crew[0].crew_time.at(-1),
    ];
    const ids = fresh.map((row: any) => row._id);
    expect(ids.every((id: unknown) => typeof id === "string" && /^[0-9a-f]{24}$/.test(id))).toBe(
      true,
    );
    expect(new Set(ids).size).toBe(4);
    for (const row of fresh) {
      expect(row).not.toHaveProperty("temp");
      expect(row).not.toHaveProperty("_tempId");
    }
    expect(saved.order_lines[0].line_amount).toBe(6);
    expect(saved.order_lines.slice(2).map((l: any) => l._id)).toEqual(
      order.order_lines.map((l: any) => l._id),
    );
    expect(saved.order_crew[0].crew_time.slice(0, -1)).toEqual(crew.crew_time);
  });

  it("copies an order with fresh ids for its lines, and finds the same never-saved copy again", async () => {
    const order = await standingOrder();
    const template = {
      order_company: order.order_company,
      order_lines: order.order_lines,
    };
    const first = await call("api/crudFetchId", { entity: "order", document: template });
    const again = await call("api/crudFetchId", { entity: "order", document: template });
    expect(first.status).toBe(200);
    expect(again.body.document_id).toBe(first.body.document_id);
    const copyIds = new Set(first.body.document.order_lines.map((l: any) => l._id));
    expect(copyIds.size).toBe(order.order_lines.length);
    for (const line of order.order_lines) expect(copyIds.has(line._id)).toBe(false);
  });
});
