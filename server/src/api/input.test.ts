import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startTestServer, type TestServer } from "../testing/harness";

// Numbers and dates as every endpoint that reads them checks them: a value
// out of rule is a 400 naming the field, never a 500 or a stored null.

let server: TestServer;
let token: string;
let order: any;
let location: any;
let orderLookup: any;

beforeAll(async () => {
  server = await startTestServer();
  token = await server.signIn();
  const orders = await call("api/getLookup", {
    lookup: { lookup_section: "Sales", lookup_entity: "order" },
  });
  orderLookup = orders.body.lookupDoc;
  const orderId = orders.body.results.hits.find((h: any) => h.order_lines.length > 0)._id;
  order = (await call("api/crudFetch", { document_id: orderId, entity: "order" })).body;
  const locations = await call("api/getLookup", {
    lookup: { lookup_section: "Field", lookup_entity: "location" },
  });
  const locationId = locations.body.results.hits[0]._id;
  location = (await call("api/crudFetch", { document_id: locationId, entity: "location" })).body;
});

afterAll(async () => {
  await server?.close();
});

function call(path: string, body: unknown) {
  return server.post(path, body, { token });
}

function sentOrder(change: (doc: any) => void): any {
  const { box_config: _layout, ...doc } = structuredClone(order);
  change(doc);
  return { document: doc };
}

function withLine(fields: Record<string, unknown>) {
  return sentOrder((doc) => {
    doc.order_lines = [{ ...doc.order_lines[0], ...fields }];
  });
}

describe("numbers the API reads", () => {
  const cases: [string, string, () => unknown, string | RegExp][] = [
    [
      "a page of 1e308",
      "api/snapshotsFetch",
      () => ({ document_id: order._id, page: 1e308 }),
      "Field page must be a whole number from 0 to 1000000",
    ],
    [
      "a fractional page",
      "api/snapshotsFetch",
      () => ({ document_id: order._id, page: 0.5 }),
      "Field page must be a whole number from 0 to 1000000",
    ],
    [
      "a page as text",
      "api/snapshotsFetch",
      () => ({ document_id: order._id, page: "1" }),
      "Field page must be a whole number from 0 to 1000000",
    ],
    [
      "a lookup page of 1e308",
      "api/pageLookup",
      () => ({ lookup: { ...orderLookup, lookup_page: 1e308 } }),
      "Field lookup.lookup_page must be a whole number from 0 to 1000000",
    ],
    [
      "a negative lookup page",
      "api/pageLookup",
      () => ({ lookup: { ...orderLookup, lookup_page: -1 } }),
      "Field lookup.lookup_page must be a whole number from 0 to 1000000",
    ],
    [
      "a line amount that overflows",
      "api/crudEdit",
      () => withLine({ line_quantity: 1e308, line_unit_price: 1e308 }),
      "Row 1 of order_lines: line_amount (quantity times unit price) is too large",
    ],
    [
      "a quantity in text that overflows",
      "api/crudEdit",
      () => withLine({ line_quantity: "1e999" }),
      "Row 1 of order_lines: line_quantity takes a number",
    ],
    [
      "an order total that overflows",
      "api/crudEdit",
      () =>
        sentOrder((doc) => {
          const line = doc.order_lines[0];
          doc.order_lines = [
            { ...line, line_quantity: 1e308, line_unit_price: 1 },
            { ...line, _id: undefined, line_quantity: 1e308, line_unit_price: 1 },
          ];
        }),
      "Field order_total of order: the sum of the lines is too large",
    ],
    [
      "a longitude out of range",
      "api/crudEdit",
      () => ({
        document: {
          ...location,
          box_config: undefined,
          location_loc: { type: "Point", coordinates: [-286.8, 36.1] },
        },
      }),
      /^Field location_loc of location takes a GeoJSON point: longitude a number from -180 to 180/,
    ],
    [
      "a base revision that is not a whole number",
      "api/crudEdit",
      () => sentOrder((doc) => (doc.document_revision = 1.5)),
      /^Field document.document_revision must be a whole number from 0 to \d+$/,
    ],
  ];

  it.each(cases)("refuses %s with 400 naming the field", async (_case, path, body, message) => {
    const reply = await call(path, body());
    expect(reply.status).toBe(400);
    expect(reply.body.error).toMatch(message);
  });

  it("keeps the order as it was after the refused saves", async () => {
    const now = await call("api/crudFetch", { document_id: order._id, entity: "order" });
    expect(now.body.order_total).toBe(order.order_total);
    expect(now.body.order_lines).toEqual(order.order_lines);
  });

  it("still accepts large finite amounts and quantities sent as text", async () => {
    const reply = await call(
      "api/crudEdit",
      withLine({ line_quantity: "2", line_unit_price: 1e300, inactive: false }),
    );
    expect(reply.status).toBe(200);
    expect(reply.body.document.order_total).toBe(2e300);
    const restored = await call(
      "api/crudEdit",
      sentOrder(() => {}),
    );
    expect(restored.status).toBe(200);
  });
});

describe("date filters", () => {
  it.each([
    ["a day", { from: "2026-11-01", to: "2026-11-30" }],
    ["a date-time with its zone", { from: "2026-11-01T06:00:00Z", to: "2026-11-30T18:00-06:00" }],
    ["an open end", { from: null, to: "2026-11-30" }],
  ])("accept %s", async (_case, range) => {
    const reply = await call("api/updateLookup", {
      lookup: orderLookup,
      filter: { order_date: range },
    });
    expect(reply.status).toBe(200);
    await call("api/updateLookup", { lookup: orderLookup, filter: {}, clear: true });
  });

  it.each([
    ["text Date.parse reads", { from: "Nov 1 2026" }, "from"],
    ["a year alone", { to: "2026" }, "to"],
    ["a day that does not exist", { from: "2026-02-30" }, "from"],
    ["a date-time without its zone", { to: "2026-11-30T18:00:00" }, "to"],
  ])("refuse %s", async (_case, range, end) => {
    const reply = await call("api/updateLookup", {
      lookup: orderLookup,
      filter: { order_date: range },
    });
    expect(reply.status).toBe(400);
    expect(reply.body.error).toBe(
      `Filter order_date takes an ISO date (YYYY-MM-DD) or date-time with its zone as ${end}`,
    );
  });
});
