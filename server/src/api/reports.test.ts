import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { tickFieldsIn } from "../reports/definition";
import { REGISTER_ORDERS } from "../reports/orderRegister";
import { day } from "../reports/source";
import { startTestServer, type TestServer } from "../testing/harness";

let server: TestServer;
let token: string;
let otherToken: string;
let orderId: string;
let orderNumber: string;
let orderLineCount: number;
let companyId: string;
let companyOrderCount: number;

beforeAll(async () => {
  server = await startTestServer();
  token = await server.signIn();
  otherToken = await server.signIn("hudson.ellis@vantle.test");
  const orders = await call("api/getLookup", {
    lookup: { lookup_section: "Sales", lookup_entity: "order" },
  });
  const order = (await call("api/crudFetch", fetchBody("order", orders.body.results.hits[2]._id)))
    .body;
  orderId = order._id;
  orderNumber = order.document_number;
  orderLineCount = order.order_lines.filter((l: any) => !l.inactive).length;
  const companies = await call("api/getLookup", {
    lookup: { lookup_section: "Sales", lookup_entity: "company" },
  });
  companyId = companies.body.results.hits[0]._id;
  const company = await call("api/crudFetch", fetchBody("company", companyId));
  companyOrderCount = company.body.company_orders.length;
}, 60_000);

afterAll(async () => {
  await server?.close();
});

function call(path: string, body: unknown, as = token) {
  return server.post(path, body, { token: as });
}

function fetchBody(entity: string, id: string) {
  return { entity, document_id: id };
}

async function fetchReport(name: string, documentId?: string, as = token) {
  const reply = await call("api/reportFetch", { report_name: name, document_id: documentId }, as);
  expect(reply.status, JSON.stringify(reply.body)).toBe(200);
  return reply.body as { report: any; reportDoc: any };
}

/** Every chart entry of the report's ordinary sections. */
const chartsOf = (report: any): any[] => report.sections.flatMap((s: any) => s.charts ?? []);
/** Every table of the report: table sections and the tables of ordinary sections. */
const tablesOf = (report: any): any[] =>
  report.sections.flatMap((s: any) => (s.type === "table" ? [s] : (s.tables ?? [])));
const formTablesOf = (report: any): any[] =>
  report.sections.filter((s: any) => s.type === "shop_table");
const today = () => day(new Date());

describe("report menus", () => {
  it.each([
    [
      "order",
      [
        { report_name: "sales_summary", report_title: "Sales summary" },
        { report_name: "report_break", report_title: "" },
        { report_name: "order_register", report_title: "Order register" },
      ],
    ],
    ["company", [{ report_name: "company_directory", report_title: "Company directory" }]],
    ["contact", []],
  ])("the %s lookup offers its reports in menu order", async (entity, expected) => {
    const reply = await call("api/getLookup", {
      lookup: { lookup_section: "Sales", lookup_entity: entity },
    });
    expect(reply.body.tableReports).toEqual(expected);
  });

  it.each([
    ["order", () => orderId, "Order sheet", "order_sheet"],
    ["company", () => companyId, "Statement", "company_statement"],
  ])("a %s's header menu opens its report", async (entity, id, label, name) => {
    const reply = await call("api/crudFetch", fetchBody(entity, id()));
    const menu = reply.body.box_config.workspaceSchema.header_menu;
    expect(menu).toContainEqual({
      header_menu_type: "menu_report",
      header_menu_label: label,
      header_menu_value: name,
    });
  });
});

describe("report content", () => {
  it.each([
    ["sales_summary", () => undefined, false, /^Sales summary \d{4}-\d\d-\d\d$/],
    ["order_register", () => undefined, true, /^Order register \d{4}-\d\d-\d\d$/],
    ["order_sheet", () => orderId, true, /^Order sheet SO-\d+ \d{4}-\d\d-\d\d$/],
    ["company_statement", () => companyId, false, /^Statement C\S+ \d{4}-\d\d-\d\d$/],
    ["company_directory", () => undefined, false, /^Company directory \d{4}-\d\d-\d\d$/],
  ])("%s: a titled report with unique ids, named for today", async (name, id, canSave, file) => {
    const { report, reportDoc } = await fetchReport(name, id());
    expect(report).toMatchObject({ can_save: canSave, page_padding: 64, show_footer: true });
    expect(report.report_export_name).toMatch(file);
    expect(report.report_export_name.endsWith(today())).toBe(true);
    expect(report.sections[0]).toMatchObject({ type: "report_title", id: "report_title" });
    const ids = report.sections.map((s: any) => s.id);
    expect(new Set(ids).size).toBe(ids.length);
    const nested = [...chartsOf(report), ...tablesOf(report)].map((e: any) => e.id);
    expect(nested.every((n: unknown) => typeof n === "string" && n !== "")).toBe(true);
    expect(reportDoc).toMatchObject({ report_name: name, document_id: id() ?? null });
    expect(reportDoc._id).toEqual(expect.any(String));
    // Only a report that can be saved has tick cells, and it declares every one of them.
    const cells = tickFieldsIn(report.sections);
    expect(cells.length > 0).toBe(canSave);
    expect(new Set(cells).size).toBe(cells.length);
    if (canSave) {
      const all = Object.fromEntries(cells.map((field) => [field, true]));
      const saved = await call("api/reportSave", { reportDoc: { ...reportDoc, ...all } });
      expect(saved.status, JSON.stringify(saved.body)).toBe(200);
      expect(saved.body.reportDoc).toMatchObject(all);
    }
    for (const table of tablesOf(report)) {
      const keys = table.rows.map((r: any) => r[table.rowKey ?? "id"]);
      expect(new Set(keys).size).toBe(keys.length);
      for (const column of table.columns) expect(column.key).toEqual(expect.any(String));
    }
  });

  it("sales summary draws every chart type from the orders", async () => {
    const { report } = await fetchReport("sales_summary");
    const charts = chartsOf(report);
    expect(charts.map((c) => c.type).sort()).toEqual(
      ["bar", "bar_os", "line", "radar", "stack", "tree"].sort(),
    );
    const byType = Object.fromEntries(charts.map((c) => [c.type, c.props]));
    expect(byType.line.target).toBe(95);
    expect(byType.line.data).toHaveLength(12);
    for (const point of byType.line.data) expect(point.value).toBeGreaterThanOrEqual(0);
    // Orders by status count every seeded order once.
    expect(byType.bar.data.reduce((sum: number, d: any) => sum + d.value, 0)).toBe(2503);
    expect(byType.stack.keys.map((k: any) => k.key)).toContain("invoiced");
    expect(byType.stack.data).toHaveLength(12);
    expect(byType.tree.data.length).toBeGreaterThan(5);
    expect(byType.tree.data.every((d: any) => d.value > 0 && d.name !== "")).toBe(true);
    expect(byType.radar.data.length).toBeGreaterThanOrEqual(3);
    expect(byType.bar_os.bars).toHaveLength(182);
    expect(byType.bar_os.bars.some((n: number) => n > 0)).toBe(true);
    const sections = report.sections;
    expect(sections.some((s: any) => s.subheading && s.bullets?.length > 0)).toBe(true);
    expect(sections.some((s: any) => typeof s.footnote === "string")).toBe(true);
    const [top] = tablesOf(report);
    expect(top.rows.length).toBe(15);
    expect(top.initialSort).toEqual({ key: "revenue", dir: "desc" });
  });

  it("order register lists about 360 lines sorted by number and a form table per order", async () => {
    const { report } = await fetchReport("order_register");
    const [lines] = tablesOf(report);
    expect(lines.rows.length).toBeGreaterThan(300);
    expect(lines.rows.length).toBeLessThan(420);
    expect(lines.initialSort).toEqual({ key: "number", dir: "asc" });
    expect(lines.columns.map((c: any) => c.key)).toEqual([
      "number",
      "date",
      "company",
      "item",
      "quantity",
      "amount",
    ]);
    const forms = formTablesOf(report);
    expect(forms).toHaveLength(REGISTER_ORDERS);
    expect(new Set(lines.rows.map((r: any) => r.number)).size).toBe(REGISTER_ORDERS);
    for (const form of forms) {
      const texts = form.rows.flatMap((r: any) => r.cells.map((c: any) => c.text));
      expect(texts).toEqual(expect.arrayContaining(["Checked", "Delivered"]));
      expect(tickFieldsIn([form])).toHaveLength(2);
    }
  });

  it("order sheet carries the number as a QR code, the lines and a crew sign-off", async () => {
    const { report } = await fetchReport("order_sheet", orderId);
    const qr = report.sections.find((s: any) => s.type === "qr");
    expect(qr.label).toBe(orderNumber);
    expect(qr.data_url).toMatch(/^data:image\/png;base64,[A-Za-z0-9+/]+=*$/);
    const png = Buffer.from(qr.data_url.split(",")[1], "base64");
    expect(png.subarray(1, 4).toString("latin1")).toBe("PNG");
    expect(tablesOf(report)[0].rows).toHaveLength(orderLineCount);
    const [signOff] = formTablesOf(report);
    expect(signOff.rows[0].cells[0].text).toBe("Crew sign-off");
    expect(tickFieldsIn([signOff]).length).toBeGreaterThanOrEqual(3);
  });

  it("company statement lists the company's orders with a bar chart; the directory every company", async () => {
    const { report } = await fetchReport("company_statement", companyId);
    expect(chartsOf(report).map((c) => c.type)).toEqual(["bar"]);
    expect(tablesOf(report)[0].rows).toHaveLength(companyOrderCount);
    const directory = (await fetchReport("company_directory")).report;
    const [companies] = tablesOf(directory);
    expect(companies.rows).toHaveLength(300);
    const contacts = companies.rows.reduce((sum: number, r: any) => sum + r.contacts, 0);
    expect(contacts).toBeGreaterThan(2000);
  });
});

describe("api/reportFetch refusals", () => {
  it.each([
    ["an unknown report", () => ({ report_name: "nope" }), 404, /Unknown report: nope/],
    [
      "an unknown record",
      () => ({ report_name: "order_sheet", document_id: "missing" }),
      404,
      /No record with id missing/,
    ],
    [
      "a document report without a record",
      () => ({ report_name: "order_sheet" }),
      400,
      /needs a document_id/,
    ],
    [
      "a record of another entity",
      () => ({ report_name: "order_sheet", document_id: companyId }),
      400,
      /is about a order.*is a company/,
    ],
    ["no report name", () => ({}), 400, /report_name/],
    [
      "a document id that is not text",
      () => ({ report_name: "order_sheet", document_id: 5 }),
      400,
      /document_id/,
    ],
  ])("%s", async (_case, body, status, message) => {
    const reply = await call("api/reportFetch", body());
    expect(reply.status).toBe(status);
    expect(reply.body.error).toMatch(message);
  });
});

describe("api/reportSave", () => {
  it("stores one copy per report and record, shared by users, with who changed it last", async () => {
    const mine = await fetchReport("order_sheet", orderId);
    const [first, second] = tickFieldsIn(mine.report.sections);
    const saved = await call("api/reportSave", {
      reportDoc: { ...mine.reportDoc, [first!]: true, [second!]: false, report_name: "other" },
    });
    expect(saved.status, JSON.stringify(saved.body)).toBe(200);
    expect(saved.body.reportDoc).toMatchObject({
      _id: mine.reportDoc._id,
      report_name: "order_sheet",
      document_id: orderId,
      [first!]: true,
      [second!]: false,
      updated_by: { user_full_name: "Demo User" },
    });

    const theirs = await fetchReport("order_sheet", orderId, otherToken);
    expect(theirs.reportDoc).toEqual(saved.body.reportDoc);
    const resaved = await call(
      "api/reportSave",
      { reportDoc: { ...theirs.reportDoc, [first!]: false } },
      otherToken,
    );
    expect(resaved.body.reportDoc[first!]).toBe(false);
    expect(resaved.body.reportDoc.updated_by.user_full_name).not.toBe("Demo User");
    expect((await fetchReport("order_sheet", orderId)).reportDoc).toEqual(resaved.body.reportDoc);

    const register = await fetchReport("order_register");
    expect(register.reportDoc._id).not.toBe(mine.reportDoc._id);
    expect(register.reportDoc.document_id).toBeNull();
  });

  it("keeps a tick another user saved meanwhile that the body does not carry", async () => {
    const { report, reportDoc: before } = await fetchReport("order_register");
    const fields = tickFieldsIn(report.sections);
    const [a, b] = [fields.at(-1)!, fields.at(-2)!];
    await call("api/reportSave", { reportDoc: { ...before, [a]: true } }, otherToken);
    const mine = await call("api/reportSave", { reportDoc: { ...before, [b]: true } });
    expect(mine.body.reportDoc).toMatchObject({ [a]: true, [b]: true });
  });

  it("drops ticks the report no longer declares once its record changed", async () => {
    const order = (await call("api/crudFetch", fetchBody("order", orderId))).body;
    const { box_config: _layout, ...sendable } = order;
    const staff = await call("api/getLookup", {
      lookup: { lookup_section: "Team", lookup_entity: "staff" },
    });
    const member = staff.body.results.hits.find(
      (s: any) => !(order.order_crew ?? []).some((c: any) => c.crew_staff_id === s._id),
    );
    const before = await fetchReport("order_sheet", orderId);
    const stale = tickFieldsIn(before.report.sections)[0]!;
    await call("api/reportSave", { reportDoc: { ...before.reportDoc, [stale]: true } });

    const edited = await call("api/crudEdit", {
      document: {
        ...sendable,
        order_crew: [
          { crew_staff_id: member._id, crew_name: member.document_title, crew_role: "Technician" },
        ],
      },
    });
    expect(edited.status, JSON.stringify(edited.body)).toBe(200);
    const after = await fetchReport("order_sheet", orderId);
    const fresh = tickFieldsIn(after.report.sections);
    expect(fresh).not.toContain(stale);
    expect(after.reportDoc).not.toHaveProperty(stale);

    // A copy taken before the change still saves; the stale tick goes.
    const saved = await call("api/reportSave", {
      reportDoc: { ...before.reportDoc, [stale]: true, [fresh[0]!]: true },
    });
    expect(saved.status, JSON.stringify(saved.body)).toBe(200);
    expect(saved.body.reportDoc).not.toHaveProperty(stale);
    expect(saved.body.reportDoc[fresh[0]!]).toBe(true);
  });

  it("keeps every tick of the long register", async () => {
    const { report, reportDoc } = await fetchReport("order_register");
    const fields = tickFieldsIn(report.sections);
    const ticks = Object.fromEntries(fields.map((f, i) => [f, i % 3 === 0]));
    const saved = await call("api/reportSave", { reportDoc: { ...reportDoc, ...ticks } });
    expect(saved.status, JSON.stringify(saved.body)).toBe(200);
    expect((await fetchReport("order_register")).reportDoc).toMatchObject(ticks);
  });

  it.each([
    ["no reportDoc", () => ({}), 400, /reportDoc must be an object/],
    ["a reportDoc without _id", () => ({ reportDoc: {} }), 400, /reportDoc._id/],
    ["an unknown _id", () => ({ reportDoc: { _id: "missing" } }), 404, /Unknown report document/],
    [
      "a report that cannot be saved",
      async () => ({ reportDoc: (await fetchReport("sales_summary")).reportDoc }),
      400,
      /sales_summary cannot be saved/,
    ],
    [
      "a field the report does not declare",
      async () => ({
        reportDoc: { ...(await fetchReport("order_sheet", orderId)).reportDoc, x: true },
      }),
      400,
      /no tick field x/,
    ],
    [
      "a tick that is not true or false",
      async () => {
        const { report, reportDoc } = await fetchReport("order_sheet", orderId);
        return { reportDoc: { ...reportDoc, [tickFieldsIn(report.sections)[0]!]: "yes" } };
      },
      400,
      /must be true or false/,
    ],
  ])("refuses %s", async (_case, body, status, message) => {
    const reply = await call("api/reportSave", await body());
    expect(reply.status).toBe(status);
    expect(reply.body.error).toMatch(message);
  });
});
