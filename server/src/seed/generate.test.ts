import { describe, expect, it } from "vitest";
import type { StoredRecord } from "../db/records";
import { generateSeed } from "./generate";
import { SERVICE_SITE_KIND } from "./serviceSites";

const data = generateSeed({ demoEmail: "demo@vantle.test" });
const byEntity = (entity: string) =>
  data.records.filter((r) => r.entity === entity).map((r) => r.record);
const ids = new Map(data.records.map(({ entity, record }) => [record._id, entity]));

describe("generateSeed", () => {
  it("makes the same data set every time", () => {
    expect(generateSeed({ demoEmail: "demo@vantle.test" })).toEqual(data);
  });

  it("makes every kind of record the demo needs", () => {
    for (const entity of ["company", "contact", "location", "order", "zone", "staff"]) {
      expect(byEntity(entity).length, entity).toBeGreaterThanOrEqual(10);
    }
    expect(new Set(data.users.map((u) => u.role))).toEqual(new Set(["admin", "manager", "staff"]));
    expect(data.users[0]).toMatchObject({ email: "demo@vantle.test", role: "admin" });
  });

  it("gives every record a unique id, a title and a number", () => {
    expect(ids.size).toBe(data.records.length);
    for (const { record } of data.records) {
      expect(record._id).toMatch(/^[0-9a-f]{24}$/);
      expect(record.document_title).toEqual(expect.any(String));
      expect(record.document_number).toEqual(expect.any(String));
    }
  });

  it("gives every location but the warehouses a company", () => {
    for (const location of byEntity("location")) {
      // Service sites have their own rule (below).
      if (location.location_kind === SERVICE_SITE_KIND) continue;
      const warehouse = location.location_kind === "warehouse";
      expect(location.location_company === undefined, location.document_title as string).toBe(
        warehouse,
      );
    }
  });

  it("adds 5,000 service sites around the towns, about four in five of a company", () => {
    const sites: any[] = byEntity("location").filter((l) => l.location_kind === SERVICE_SITE_KIND);
    expect(sites).toHaveLength(5000);
    const owned = sites.filter((s) => s.location_company !== undefined).length;
    expect(owned / sites.length).toBeGreaterThan(0.75);
    expect(owned / sites.length).toBeLessThan(0.85);
    const inNashville = sites.filter((s) => s.location_address.city === "Nashville").length;
    const inSmallTown = sites.filter((s) => s.location_address.city === "Spring Hill").length;
    expect(inNashville).toBeGreaterThan(inSmallTown * 5);
    for (const site of sites) {
      const [lon, lat] = site.location_loc.coordinates;
      // Middle Tennessee.
      expect(lon).toBeGreaterThan(-88);
      expect(lon).toBeLessThan(-85.5);
      expect(lat).toBeGreaterThan(35.2);
      expect(lat).toBeLessThan(36.8);
    }
  });

  it.each([
    ["contact", "contact_company", "company"],
    ["location", "location_company", "company"],
    ["location", "location_zone", "zone"],
    ["company", "company_zone", "zone"],
    ["company", "company_account_manager", "staff"],
    ["order", "order_company", "company"],
    ["order", "order_contact", "contact"],
    ["order", "order_location", "location"],
    ["order", "order_staff", "staff"],
    ["staff", "staff_zone", "zone"],
  ])("points %s.%s at a %s of the same set", (entity, field, target) => {
    for (const record of byEntity(entity)) {
      // Warehouses are the organisation's own: no company (checked above).
      if (record.location_kind === "warehouse" && field === "location_company") continue;
      // A service site may belong to no company (about one in five).
      if (record.location_kind === SERVICE_SITE_KIND && record.location_company === undefined) {
        continue;
      }
      expect(ids.get(record[field] as string), `${record._id}.${field}`).toBe(target);
    }
  });

  it("links an order's contact and location to the order's own company", () => {
    const company = (id: unknown, field: string) =>
      data.records.find((r) => r.record._id === id)!.record[field];
    for (const order of byEntity("order")) {
      expect(company(order.order_contact, "contact_company")).toBe(order.order_company);
      expect(company(order.order_location, "location_company")).toBe(order.order_company);
    }
  });

  it("nests zones three deep: regions, their towns, the towns' service districts", () => {
    const zones = byEntity("zone");
    const byId = new Map(zones.map((z) => [z._id, z]));
    const depth = (zone: StoredRecord): number =>
      zone.zone_parent === undefined ? 1 : 1 + depth(byId.get(zone.zone_parent as string)!);
    const counts = [1, 2, 3].map((d) => zones.filter((z) => depth(z) === d).length);
    expect(counts).toEqual([3, 12, 25]);
    expect(zones.every((z) => depth(z) <= 3)).toBe(true);
  });

  it("has about the counts a search is worth using on", () => {
    const counts = Object.fromEntries(
      ["company", "contact", "location", "order", "zone", "staff"].map((e) => [
        e,
        byEntity(e).length,
      ]),
    );
    // 2,500 orders plus the three standing orders.
    expect(counts).toMatchObject({ company: 300, order: 2503, zone: 40, staff: 60 });
    expect(counts.contact).toBeGreaterThan(2200);
    expect(counts.contact).toBeLessThan(2600);
    // The companies' own sites and the warehouses; the service sites are counted above.
    const own = byEntity("location").filter((l) => l.location_kind !== SERVICE_SITE_KIND).length;
    expect(own).toBeGreaterThan(600);
    expect(own).toBeLessThan(800);
    expect(counts.location).toBe(own + 5000);
  });

  it("tags contacts and orders, gives every company a billing contact, and notes a good share", () => {
    for (const company of byEntity("company")) {
      const billing = byEntity("contact").filter(
        (c) =>
          c.contact_company === company._id && (c.document_tags as string[]).includes("billing"),
      );
      expect(billing.length, company.document_title as string).toBeGreaterThan(0);
    }
    const noted = data.records.filter((r) => typeof r.record[`${r.entity}_notes`] === "string");
    expect(noted.length).toBeGreaterThan(1500);
    for (const order of byEntity("order")) {
      const billing = order.order_billing_contact;
      if (billing !== undefined) {
        const contact = data.records.find((r) => r.record._id === billing)!.record;
        expect(contact.contact_company).toBe(order.order_company);
      }
    }
  });

  it("dates due days at noon in Chicago", () => {
    const noon = new Intl.DateTimeFormat("en-US", {
      timeZone: "America/Chicago",
      hour: "numeric",
      minute: "numeric",
      hourCycle: "h23",
    });
    for (const order of byEntity("order")) {
      expect(noon.format(new Date(order.order_due_date as string))).toBe("12:00");
    }
  });

  it("places locations in Middle Tennessee as GeoJSON points (longitude first)", () => {
    for (const location of byEntity("location")) {
      const loc = location.location_loc as { type: string; coordinates: [number, number] };
      expect(loc.type).toBe("Point");
      const [lng, lat] = loc.coordinates;
      expect(lng).toBeGreaterThan(-87.2);
      expect(lng).toBeLessThan(-86.1);
      expect(lat).toBeGreaterThan(35.5);
      expect(lat).toBeLessThan(36.5);
    }
  });

  it("totals each order from its lines", () => {
    for (const order of byEntity("order") as (StoredRecord & {
      order_lines: { line_amount: number }[];
    })[]) {
      expect(order.order_lines.length).toBeGreaterThan(0);
      const sum = order.order_lines.reduce((total, line) => total + line.line_amount, 0);
      expect(order.order_total).toBeCloseTo(sum, 2);
    }
  });

  it("gives the contacts lookup several pages, and most contacts a next contact around the seeding day", () => {
    const seededAt = new Date(Date.UTC(2027, 0, 10, 15, 0));
    const contacts = generateSeed({ demoEmail: "demo@vantle.test", seededAt })
      .records.filter((r) => r.entity === "contact")
      .map((r) => r.record);
    expect(contacts.length).toBeGreaterThan(125);
    const next = contacts
      .map((c) => c.contact_next_contact)
      .filter((value): value is string => typeof value === "string")
      .map((value) => Date.parse(value) - seededAt.getTime());
    expect(next.length).toBeGreaterThan(contacts.length / 2);
    const day = 24 * 60 * 60 * 1000;
    expect(next.some((offset) => offset < 0)).toBe(true);
    expect(next.some((offset) => offset >= 0 && offset < 60 * 60 * 1000)).toBe(true);
    expect(next.some((offset) => offset > 2 * day)).toBe(true);
    expect(next.every((offset) => offset > -7 * day && offset < 22 * day)).toBe(true);
  });

  it("flags a few companies, contacts and orders", () => {
    const flagged = data.records.filter((r) => r.record.document_flagged === true);
    expect(new Set(flagged.map((r) => r.entity))).toEqual(new Set(["company", "contact", "order"]));
    expect(flagged.length).toBeLessThan(data.records.length / 10);
  });

  it("never gives a second account the configured demo email", () => {
    const staffEmail = data.users[1]!.email;
    const emails = generateSeed({ demoEmail: staffEmail.toUpperCase() }).users.map((u) =>
      u.email.toLowerCase(),
    );
    expect(new Set(emails).size).toBe(emails.length);
  });
});
