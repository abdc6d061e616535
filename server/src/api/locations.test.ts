import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openDatabase, type Db } from "../db/database";
import { RecordStore, type StoredRecord } from "../db/records";
import { longitudeRanges, parseBounds, wrapLongitude, type Bounds } from "../locations/bounds";
import { LocationIndex } from "../locations/locationIndex";
import { startTestServer, type TestServer } from "../testing/harness";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

/** Points chosen on and around the edges of the boxes below, and on both antimeridians. */
const FIXTURE: [string, number, number][] = [
  ["origin", 0, 0],
  ["east-edge", 10, 5],
  ["west-edge", -10, -5],
  ["north-edge", 3, 20],
  ["just-out", 10.5, 5],
  ["nashville", -86.78, 36.16],
  ["fiji", 178.5, -18],
  ["samoa", -172, -13.8],
  ["antimeridian-east", 180, 0],
  ["antimeridian-west", -180, 0],
  ["pole", 45, 90],
  ["south-pole", -120, -90],
];

/** Brute force: the same rule written without ranges, by distance east of the west edge. */
function inBox(bounds: Bounds, lon: number, lat: number): boolean {
  if (lat < bounds.south || lat > bounds.north) return false;
  if (bounds.east - bounds.west >= 360) return true;
  const mod = (x: number) => ((x % 360) + 360) % 360;
  return mod(lon - bounds.west) <= mod(bounds.east - bounds.west);
}

describe("the location index", () => {
  let dir: string;
  let db: Db;
  let records: RecordStore;
  let index: LocationIndex;

  const location = (id: string, lon: number, lat: number, extra = {}): StoredRecord => ({
    _id: id,
    document_title: id,
    document_number: `L-${id}`,
    location_name: id,
    location_loc: { type: "Point", coordinates: [lon, lat] },
    ...extra,
  });

  beforeAll(() => {
    dir = mkdtempSync(path.join(tmpdir(), "vantle-locations-"));
    db = openDatabase(dir);
    records = new RecordStore(db);
    index = new LocationIndex(db);
    records.onWrite((entity, record) => {
      if (entity === "location") index.write(record);
    });
    const now = new Date().toISOString();
    for (const [id, lon, lat] of FIXTURE) records.insert("location", location(id, lon, lat), now);
    records.insert("location", location("temp", 1, 1, { temp: true }), now);
    records.insert("location", location("inactive", 1, 1, { inactive: true }), now);
    records.insert("location", { _id: "nowhere", document_title: "No point" }, now);
    records.insert("location", location("half", Number.NaN, 1), now);
  });

  afterAll(() => {
    db.close();
    rmSync(dir, { recursive: true, force: true });
  });

  const ids = (bounds: Bounds) =>
    index
      .within(bounds)
      .map((l) => l._id)
      .sort();
  const expected = (bounds: Bounds) =>
    FIXTURE.filter(([, lon, lat]) => inBox(bounds, lon, lat))
      .map(([id]) => id)
      .sort();

  it.each<[string, Bounds]>([
    ["a box with points on its edges", { west: -10, south: -5, east: 10, north: 20 }],
    ["a box with nothing in it", { west: 20, south: 20, east: 30, north: 30 }],
    ["Tennessee", { west: -90.3, south: 34.9, east: -81.6, north: 36.7 }],
    ["a box across the antimeridian", { west: 170, south: -30, east: -170, north: 30 }],
    ["a box given past 180", { west: 170, south: -30, east: 190, north: 30 }],
    ["a box given below -180", { west: -190, south: -30, east: -170, north: 30 }],
    ["a box shifted by a whole turn", { west: 350, south: -5, east: 370, north: 20 }],
    ["a box ending on 180", { west: 100, south: -10, east: 180, north: 10 }],
    ["a box starting on -180", { west: -180, south: -10, east: -100, north: 10 }],
    ["a box 360 degrees wide", { west: -180, south: -90, east: 180, north: 90 }],
    ["a box wider than 360 degrees", { west: -500, south: -1, east: 100, north: 1 }],
    ["a line of longitude", { west: 0, south: -1, east: 0, north: 1 }],
    ["the poles' edges", { west: -180, south: 89, east: 180, north: 90 }],
  ])("finds what a brute-force filter finds in %s", (_name, bounds) => {
    expect(ids(bounds)).toEqual(expected(bounds));
  });

  it("leaves out temp, inactive and pointless locations", () => {
    const found = ids({ west: -180, south: -90, east: 180, north: 90 });
    expect(found).not.toContain("temp");
    expect(found).not.toContain("inactive");
    expect(found).not.toContain("nowhere");
    expect(found).not.toContain("half");
    expect(found).toHaveLength(FIXTURE.length);
  });

  it("follows a location that moves, goes inactive and comes back", () => {
    const now = new Date().toISOString();
    const box = { west: 50, south: 50, east: 60, north: 60 };
    records.insert("location", location("mover", 0, 0), now);
    expect(ids(box)).toEqual([]);
    records.replace("location", location("mover", 55, 55), now);
    expect(ids(box)).toEqual(["mover"]);
    records.replace("location", location("mover", 55, 55, { inactive: true }), now);
    expect(ids(box)).toEqual([]);
    records.replace("location", location("mover", 59, 51), now);
    expect(ids(box)).toEqual(["mover"]);
    expect(ids({ west: -1, south: -1, east: 1, north: 1 })).not.toContain("mover");
  });

  it("builds itself again from the stored records", () => {
    const before = ids({ west: -180, south: -90, east: 180, north: 90 });
    db.exec("DELETE FROM location_tree; DELETE FROM location_points;");
    expect(index.rebuild()).toBe(before.length);
    expect(ids({ west: -180, south: -90, east: 180, north: 90 })).toEqual(before);
  });
});

describe("bounds", () => {
  it.each([
    [190, -170],
    [-190, 170],
    [540, -180],
    [180, 180],
    [-180, -180],
    [12.5, 12.5],
  ])("wraps the longitude %d to %d", (lon, wrapped) => {
    expect(wrapLongitude(lon)).toBe(wrapped);
  });

  it("covers both sides of the antimeridian for a crossing box", () => {
    expect(longitudeRanges({ west: 170, south: 0, east: -170, north: 1 })).toEqual([
      [170, 180],
      [-180, -170],
      [-180, -180],
      [180, 180],
    ]);
  });

  it.each<[unknown, RegExp]>([
    [undefined, /Field bounds/],
    [[1, 2], /Field bounds/],
    [{ ne: [1, 1] }, /Field sw/],
    [{ sw: [1, 1] }, /Field ne/],
    [{ sw: [1], ne: [1, 1] }, /Field sw/],
    [{ sw: [1, 1, 1], ne: [1, 1] }, /Field sw/],
    [{ sw: ["1", 1], ne: [1, 1] }, /Field sw/],
    [{ sw: [1, 1], ne: [1, null] }, /Field ne/],
    [{ sw: [1, -91], ne: [1, 1] }, /Field sw has a latitude outside/],
    [{ sw: [1, 1], ne: [1, 90.5] }, /Field ne has a latitude outside/],
    [{ sw: [1, 10], ne: [1, 5] }, /Field sw has a latitude above/],
  ])("refuses %j", (bounds, message) => {
    expect(() => parseBounds(bounds)).toThrow(message);
  });
});

describe("api/getLocationsByBounds", () => {
  let server: TestServer;
  let token: string;

  beforeAll(async () => {
    server = await startTestServer();
    token = await server.signIn();
  });

  afterAll(async () => {
    await server?.close();
  });

  const post = (body: unknown) => server.post("api/getLocationsByBounds", body, { token });

  it("answers the seeded locations around Nashville with the map's fields", async () => {
    const reply = await post({ bounds: { sw: [-87.1, 35.9], ne: [-86.5, 36.4] } });
    expect(reply.status).toBe(200);
    const { locations } = reply.body;
    expect(locations.length).toBeGreaterThan(10);
    for (const location of locations) {
      const [lon, lat] = location.location_loc.coordinates;
      expect(lon).toBeGreaterThanOrEqual(-87.1);
      expect(lon).toBeLessThanOrEqual(-86.5);
      expect(lat).toBeGreaterThanOrEqual(35.9);
      expect(lat).toBeLessThanOrEqual(36.4);
      expect(Object.keys(location).sort()).toEqual(
        expect.arrayContaining(["_id", "document_title", "document_number", "location_loc"]),
      );
      if ("location_company" in location) expect(typeof location.location_company).toBe("string");
    }
    expect(locations.some((l: any) => "location_company" in l)).toBe(true);
  });

  it("finds a location where a save moved it", async () => {
    const box = { sw: [-84.01, 35.01], ne: [-83.99, 35.03] };
    expect((await post({ bounds: box })).body.locations).toEqual([]);
    const { hits } = (
      await server.post(
        "api/getLookup",
        { lookup: { lookup_section: "Field", lookup_entity: "location" } },
        { token },
      )
    ).body.results;
    const fetched = (
      await server.post(
        "api/crudFetch",
        { document_id: hits[0]._id, entity: "location" },
        { token },
      )
    ).body;
    const { box_config: _layout, ...record } = fetched;
    const saved = await server.post(
      "api/crudEdit",
      { document: { ...record, location_loc: { type: "Point", coordinates: [-84, 35.02] } } },
      { token },
    );
    expect(saved.status).toBe(200);
    const found = (await post({ bounds: box })).body.locations;
    expect(found.map((l: any) => l._id)).toEqual([hits[0]._id]);
  });

  it.each([{}, { bounds: { sw: [0, 0] } }, { bounds: { sw: [0, 5], ne: [1, 4] } }])(
    "refuses %j with 400",
    async (body) => {
      const reply = await post(body);
      expect(reply.status).toBe(400);
      expect(reply.body.error).toMatch(/Field (bounds|sw|ne)/);
    },
  );
});
