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

function call(path: string, body: unknown) {
  return server.post(path, body, { token });
}

const SECTIONS: Record<string, string> = { location: "Field", zone: "Field", staff: "Team" };

async function firstOf(entity: string, pick = (_hit: any) => true): Promise<any> {
  const lookup = await call("api/getLookup", {
    lookup: { lookup_section: SECTIONS[entity] ?? "Sales", lookup_entity: entity },
  });
  const hit = lookup.body.results.hits.find(pick);
  const { box_config: _layout, ...record } = (
    await call("api/crudFetch", { document_id: hit._id, entity })
  ).body;
  return record;
}

const keys = (record: any) => record.document_graph.map((entry: any) => entry.graph_key);

describe("document_graph", () => {
  it.each([
    ["company", ["contacts", "locations", "orders", "zone"]],
    ["contact", ["company"]],
    ["location", ["company"]],
    ["zone", ["children"]],
    ["staff", ["zone"]],
  ])("comes with a %s and holds at least %j", async (entity, expected) => {
    const record = await firstOf(entity, (hit) => entity !== "zone" || hit.zone_parent == null);
    expect(keys(record)).toEqual(expect.arrayContaining(expected));
  });

  it("names an order's company, contact, site, crew and the company's other orders", async () => {
    const order = await firstOf("order", (hit) => hit.order_crew?.length > 0);
    const byKey = Object.fromEntries(order.document_graph.map((e: any) => [e.graph_key, e]));
    expect(byKey.company).toMatchObject({
      graph_entity: "company",
      graph_ids: [order.order_company._id],
    });
    expect(byKey.crew.graph_entity).toBe("staff");
    expect(byKey.crew.graph_ids).toContain(order.order_crew[0].crew_staff_id);
    expect(byKey.company_orders.graph_ids).not.toContain(order._id);

    const built = await call("api/buildGraph", { graph: order.document_graph });
    expect(built.status).toBe(200);
    const [company] = built.body.graph_groups;
    expect(company).toEqual({
      key: "company",
      label: "Company",
      rows: [
        {
          entity: "company",
          id: order.order_company._id,
          entity_label: "Company",
          document_title: order.order_company.document_title,
        },
      ],
    });
  });

  it("is not stored by a save, whatever the save carries", async () => {
    const contact = await firstOf("contact");
    const saved = await call("api/crudEdit", {
      document: { ...contact, contact_title: "Buyer", document_graph: "junk" },
    });
    expect(saved.status).toBe(200);
    expect(saved.body.document.document_graph).toEqual(contact.document_graph);
  });
});

describe("api/buildGraph", () => {
  it("keeps entry order and leaves out missing and removed records and empty groups", async () => {
    const zone = await firstOf("zone", (hit) => hit.zone_parent != null);
    const removed = await firstOf("contact", (hit) => hit.inactive !== true);
    expect((await call("api/crudEdit", { document: { ...removed, inactive: true } })).status).toBe(
      200,
    );
    const built = await call("api/buildGraph", {
      graph: [
        { graph_key: "b", graph_label: "B", graph_entity: "zone", graph_ids: ["nope", zone._id] },
        {
          graph_key: "gone",
          graph_label: "Gone",
          graph_entity: "contact",
          graph_ids: [removed._id],
        },
        {
          graph_key: "a",
          graph_label: "A",
          graph_entity: "zone",
          graph_ids: [zone.zone_parent._id],
        },
        { graph_key: "wrong", graph_label: "Wrong", graph_entity: "order", graph_ids: [zone._id] },
      ],
    });
    expect(built.status).toBe(200);
    expect(built.body.graph_groups.map((g: any) => [g.key, g.rows.map((r: any) => r.id)])).toEqual([
      ["b", [zone._id]],
      ["a", [zone.zone_parent._id]],
    ]);
  });

  const entry = (ids: unknown = [], entity: unknown = "order") => ({
    graph_key: "k",
    graph_label: "K",
    graph_entity: entity,
    graph_ids: ids,
  });
  it.each([
    ["a graph that is not a list", { graph: { a: 1 } }, "Field graph must be a list"],
    ["no graph", {}, "Field graph must be a list"],
    ["51 entries", { graph: Array.from({ length: 51 }, () => entry()) }, "at most 50"],
    ["an unknown entity", { graph: [entry(), entry([], "invoice")] }, "graph[1].graph_entity"],
    [
      "an entity given as SQL",
      { graph: [entry([], "order'; DROP TABLE records; --")] },
      "graph[0].graph_entity",
    ],
    ["ids that are not a list", { graph: [entry("x")] }, "graph[0].graph_ids"],
    ["ids that are not texts", { graph: [entry(["a", 3])] }, "graph[0].graph_ids"],
    ["an entry that is not an object", { graph: [entry(), 5] }, "graph[1]"],
    [
      "more than 1,000 ids in all",
      { graph: [entry(Array(600).fill("x")), entry(Array(401).fill("y"))] },
      "more than 1000 ids (at graph[1])",
    ],
  ])("refuses %s with 400", async (_case, body, message) => {
    const reply = await call("api/buildGraph", body);
    expect(reply.status).toBe(400);
    expect(reply.body.error).toContain(message);
  });

  it("takes exactly 1,000 ids", async () => {
    const reply = await call("api/buildGraph", { graph: [entry(Array(1000).fill("x"))] });
    expect(reply.body).toEqual({ graph_groups: [] });
  });
});
