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

async function firstOf(entity: string, section: string): Promise<any> {
  const lookup = await call("api/getLookup", {
    lookup: { lookup_section: section, lookup_entity: entity },
  });
  const row = lookup.body.results.hits[0];
  return (await call("api/crudFetch", { document_id: row._id, entity })).body;
}

describe("fields worked out for the layouts", () => {
  it("gives an order its site as a location card, and takes the whole record back in a save", async () => {
    const order = await firstOf("order", "Sales");
    expect(order.order_site).toMatchObject({
      _id: order.order_location._id,
      location_display_name: expect.any(String),
      location_street: expect.any(String),
      location_state: "TN",
      location_country: "USA",
    });
    const { box_config: _layout, ...sent } = order;
    const saved = await call("api/crudEdit", { document: { ...sent, order_notes: "Side door" } });
    expect(saved.status, JSON.stringify(saved.body)).toBe(200);
    expect(saved.body.document.order_site).toEqual(order.order_site);
  });

  it("gives companies and zones their zone trail, outermost first", async () => {
    const company = await firstOf("company", "Sales");
    const trail = company.company_zone_trail as { _id: string; zone_title: string }[];
    expect(trail.length).toBeGreaterThanOrEqual(2);
    expect(trail.at(-1)!._id).toBe(company.company_zone._id);
    const zone = (await call("api/crudFetch", { document_id: trail.at(-1)!._id, entity: "zone" }))
      .body;
    expect(zone.zone_trail).toEqual(trail);
  });

  it("serves site photos under images/ and sends them as absolute addresses", async () => {
    const photo = await fetch(`${server.url}images/site-3.svg`);
    expect(photo.status).toBe(200);
    expect(photo.headers.get("content-type")).toBe("image/svg+xml");
    expect(await photo.text()).toContain("<svg");
    for (const bad of [
      "images/site-0.svg",
      "images/site-13.svg",
      "images/../main.ts",
      "images/x.png",
    ]) {
      expect((await fetch(server.url + bad)).status, bad).toBe(404);
    }

    const made = await call("api/crudFetchId", { entity: "location", document: {} });
    const saved = await call("api/crudEdit", {
      document: {
        _id: made.body.document_id,
        location_name: "Photo test",
        location_photos: [`${server.url}images/site-2.svg`, "https://example.test/a.png"],
      },
    });
    expect(saved.body.document.location_photos).toEqual([
      `${server.url}images/site-2.svg`,
      "https://example.test/a.png",
    ]);
  });

  it("offers every field kind in the layouts", async () => {
    const kinds = new Set<string>();
    for (const [entity, section] of [
      ["order", "Sales"],
      ["company", "Sales"],
      ["contact", "Sales"],
      ["location", "Field"],
      ["zone", "Field"],
      ["staff", "Team"],
    ]) {
      const doc = await firstOf(entity!, section!);
      for (const s of doc.box_config.workspaceSchema.sections) kinds.add(s.section_type);
    }
    for (const kind of [
      "text_fragment",
      "textarea_fragment",
      "url_fragment",
      "number_fragment",
      "money_fragment",
      "select_fragment",
      "date_fragment",
      "toggle_fragment",
      "autocomplete_fragment",
      "image_fragment",
      "breadcrumbs_fragment",
      "location_fragment",
    ]) {
      expect(kinds, kind).toContain(kind);
    }
  });
});
