import { io as connect, type Socket } from "socket.io-client";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { startTestServer, type TestServer } from "../testing/harness";

let server: TestServer;
let token: string;
const sockets: Socket[] = [];

beforeAll(async () => {
  server = await startTestServer();
  token = await server.signIn();
});

afterEach(() => {
  for (const socket of sockets.splice(0)) socket.close();
});

afterAll(async () => {
  await server?.close();
});

function call(path: string, body: unknown) {
  return server.post(path, body, { token });
}

async function level(parent?: string): Promise<any[]> {
  const reply = await call("api/initZones", parent === undefined ? {} : { zone_parent_id: parent });
  expect(reply.status).toBe(200);
  return reply.body.zones;
}

/** A joined socket of the caller that records `emitUserUpdate` pushes. */
async function watch(): Promise<{ socket: Socket; updates: any[] }> {
  const socket = connect(server.url, {
    path: "/socket.io/",
    transports: ["websocket"],
    reconnection: false,
    auth: { token },
  });
  sockets.push(socket);
  const updates: any[] = [];
  socket.on("emitUserUpdate", (payload: unknown) => updates.push(payload));
  await new Promise<void>((resolve, reject) => {
    socket.once("connect", resolve);
    socket.once("connect_error", reject);
  });
  await socket.emitWithAck("join-user", {});
  return { socket, updates };
}

async function fetchZone(id: string) {
  const { box_config: _layout, ...zone } = (
    await call("api/crudFetch", { document_id: id, entity: "zone" })
  ).body;
  return zone;
}

describe("api/initZones", () => {
  it("answers the three regions at the top and the towns under one, by code", async () => {
    const top = await level();
    expect(top).toHaveLength(3);
    expect(Object.keys(top[0]).sort()).toEqual(["_id", "zone_code", "zone_title"]);
    const towns = await level(top[0]._id);
    expect(towns.length).toBeGreaterThan(0);
    const codes = towns.map((zone) => zone.zone_code);
    expect(codes).toEqual([...codes].sort());
  });

  it.each([
    [{ zone_parent_id: "nope" }, 404],
    [{ zone_parent_id: 7 }, 400],
  ])("refuses %j with %i", async (body, status) => {
    expect((await call("api/initZones", body)).status).toBe(status);
  });

  it("answers 404 for a record that is not a zone", async () => {
    const companies = await call("api/getLookup", {
      lookup: { lookup_section: "Sales", lookup_entity: "company" },
    });
    const reply = await call("api/initZones", {
      zone_parent_id: companies.body.results.hits[0]._id,
    });
    expect(reply.status).toBe(404);
  });
});

describe("the zone tree push", () => {
  const reload = { action: { label: "executeFunction", functionName: "initZones" } };

  it.each<[string, (zone: any, top: any[]) => Record<string, unknown>, boolean]>([
    ["a rename", () => ({ zone_title: `Renamed ${Date.now()}` }), true],
    ["a new code", (zone) => ({ zone_code: `${zone.zone_code}-X` }), true],
    [
      "a move",
      (zone, top) => ({ zone_parent: top.find((t) => t._id !== zone.zone_parent._id)._id }),
      true,
    ],
    ["a removal", () => ({ inactive: true }), true],
    ["a flag", () => ({ document_flagged: true }), false],
  ])("follows %s: %s", async (_case, change, pushes) => {
    const top = await level();
    const towns = await level(top[1]._id);
    const zone = await fetchZone(towns.at(-1)._id);
    const watcher = await watch();
    const patch = change(zone, top);
    const saved = await call("api/crudEdit", { document: { ...zone, ...patch } });
    expect(saved.status).toBe(200);
    await watcher.socket.emitWithAck("join-user", {});
    expect(watcher.updates).toEqual(pushes ? [reload] : []);
    if (patch.inactive === true) {
      expect((await level(top[1]._id)).map((z) => z._id)).not.toContain(zone._id);
    }
  });

  it("follows the first save of a new zone, which then shows under its parent", async () => {
    const [region] = await level();
    const created = await call("api/crudFetchId", {
      entity: "zone",
      document: { zone_parent: region._id },
    });
    const zone = await fetchZone(created.body.document_id);
    expect((await level(region._id)).map((z) => z._id)).not.toContain(zone._id);
    const watcher = await watch();
    const saved = await call("api/crudEdit", {
      document: { ...zone, zone_title: "Fresh district", zone_code: "ZZ-NEW" },
    });
    expect(saved.status).toBe(200);
    await watcher.socket.emitWithAck("join-user", {});
    expect(watcher.updates).toEqual([reload]);
    expect((await level(region._id)).at(-1)).toMatchObject({ _id: zone._id, zone_code: "ZZ-NEW" });
  });
});
