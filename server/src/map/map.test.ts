import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startTestServer, type TestServer } from "../testing/harness";

/** Every text in `value` that looks like an address. */
function addresses(value: unknown): string[] {
  if (typeof value === "string") return /^[a-z][a-z0-9+.-]*:\/\//i.test(value) ? [value] : [];
  if (Array.isArray(value)) return value.flatMap(addresses);
  if (typeof value === "object" && value !== null) return Object.values(value).flatMap(addresses);
  return [];
}

/** Longitude and latitude pairs of a geometry, however deep. */
function positions(coordinates: unknown): [number, number][] {
  if (Array.isArray(coordinates) && typeof coordinates[0] === "number") {
    return [coordinates as [number, number]];
  }
  return Array.isArray(coordinates) ? coordinates.flatMap(positions) : [];
}

describe("the map files", () => {
  let server: TestServer;

  beforeAll(async () => {
    server = await startTestServer();
  });

  afterAll(async () => {
    await server?.close();
  });

  const get = (path: string, headers: Record<string, string> = {}) =>
    server.post(path, undefined, { method: "GET", headers });

  it("serves a style of version 8 over the server's own base map, without glyphs or sprite", async () => {
    const reply = await get("map/style.json");
    expect(reply.status).toBe(200);
    const style = reply.body;
    expect(style.version).toBe(8);
    expect(style).not.toHaveProperty("glyphs");
    expect(style).not.toHaveProperty("sprite");
    expect(style.layers[0]).toMatchObject({ type: "background" });
    for (const layer of style.layers.slice(1)) {
      expect(style.sources[layer.source]?.type, layer.id).toBe("geojson");
    }
    const found = addresses(style);
    expect(found).toEqual([`${server.url}map/basemap.geojson`]);
  });

  it("serves the counties of Tennessee, its outline and the seeded towns", async () => {
    const reply = await get("map/basemap.geojson");
    expect(reply.status).toBe(200);
    expect(reply.headers.get("content-type")).toMatch(/geo\+json/);
    const { type, features } = reply.body;
    expect(type).toBe("FeatureCollection");
    const of = (kind: string) => features.filter((f: any) => f.properties.kind === kind);
    expect(of("county")).toHaveLength(95);
    expect(of("state")).toHaveLength(1);
    expect(of("town").map((f: any) => f.properties.name)).toContain("Nashville");
    expect(of("county").map((f: any) => f.properties.name)).toContain("Davidson");
    for (const county of of("county")) {
      expect(["Polygon", "MultiPolygon"]).toContain(county.geometry.type);
      for (const [lon, lat] of positions(county.geometry.coordinates)) {
        expect(lon).toBeGreaterThan(-90.4);
        expect(lon).toBeLessThan(-81.6);
        expect(lat).toBeGreaterThan(34.9);
        expect(lat).toBeLessThan(36.7);
      }
    }
  });

  it.each([
    ["vantle://app", "vantle://app"],
    ["http://evil.test", null],
  ])("answers the origin %s with the API's CORS rule and no token", async (origin, allowed) => {
    for (const path of ["map/style.json", "map/basemap.geojson"]) {
      const reply = await get(path, { Origin: origin });
      expect(reply.status).toBe(200);
      expect(reply.headers.get("access-control-allow-origin")).toBe(allowed);
    }
    const preflight = await fetch(`${server.url}map/style.json`, {
      method: "OPTIONS",
      headers: { Origin: origin, "Access-Control-Request-Method": "GET" },
    });
    expect(preflight.status).toBe(204);
    expect(preflight.headers.get("access-control-allow-origin")).toBe(allowed);
    if (allowed !== null) {
      expect(preflight.headers.get("access-control-allow-methods")).toMatch(/GET/);
    }
  });

  it("refuses other methods with JSON", async () => {
    const reply = await server.post("map/style.json", {});
    expect(reply.status).toBe(405);
    expect(reply.body.error).toMatch(/GET/);
  });
});
