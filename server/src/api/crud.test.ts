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

async function call(path: string, body: unknown, as = token, headers?: Record<string, string>) {
  return server.post(path, body, { token: as, headers });
}

/** A signed-in client's socket that has joined its room, recording every push. */
async function client(as: string): Promise<{ socket: Socket; events: [string, any][] }> {
  const socket = connect(server.url, {
    path: "/socket.io/",
    transports: ["websocket"],
    reconnection: false,
    auth: { token: as },
  });
  sockets.push(socket);
  const events: [string, any][] = [];
  socket.onAny((event: string, payload: unknown) => events.push([event, payload]));
  await new Promise<void>((resolve, reject) => {
    socket.once("connect", resolve);
    socket.once("connect_error", reject);
  });
  await socket.emitWithAck("join-user", {});
  events.length = 0;
  return { socket, events };
}

/**
 * Waits until the server has handled everything sent to `socket` so far: an
 * acknowledged `join-user` comes back after every earlier push to it. The two
 * state updates a join is greeted with, which arrive just before the answer,
 * are dropped from `events`.
 */
async function settle({ socket, events }: { socket: Socket; events: [string, any][] }) {
  await socket.emitWithAck("join-user", {});
  events.splice(-2, 2);
}

const named = (events: [string, any][], name: string) =>
  events.filter(([event]) => event === name).map(([, payload]) => payload);

/** The newest order that has lines, no flag and no kept states. */
async function firstOrder(): Promise<any> {
  const lookup = await call("api/getLookup", {
    lookup: { lookup_section: "Sales", lookup_entity: "order" },
  });
  const id = lookup.body.results.hits.find(
    (hit: any) =>
      hit.order_lines.length > 0 && hit.document_flagged !== true && hit.document_revision === 0,
  )._id;
  const fetched = await call("api/crudFetch", { document_id: id, entity: "order" });
  expect(fetched.status).toBe(200);
  return fetched.body;
}

/** The record of a crudFetch answer as a client posts it back. */
function asSent(fetched: any): any {
  const { box_config: _layout, ...record } = fetched;
  return { ...record, meta__active_tab: "order_lines" };
}

describe("crudFetch", () => {
  it.each(["company", "contact", "location", "order", "zone", "staff"])(
    "answers a %s with its layout",
    async (entity) => {
      const lookup = await call("api/getLookup", {
        lookup: {
          lookup_section: { location: "Field", zone: "Field", staff: "Team" }[entity] ?? "Sales",
          lookup_entity: entity,
        },
      });
      const id = lookup.body.results.hits[0]._id;
      const reply = await call("api/crudFetch", { document_id: id, entity });
      expect(reply.status).toBe(200);
      expect(reply.body._id).toBe(id);
      const schema = reply.body.box_config.workspaceSchema;
      expect(schema.can_save).toBe(true);
      expect(schema.sections.length).toBeGreaterThan(3);
      expect(schema.sections.filter((s: any) => s.section_type === "section_tabs")).toHaveLength(1);
      // Every list tab names a list the record carries.
      for (const tab of schema.sections.filter((s: any) => s.section_type === "tab_fragment")) {
        expect(Array.isArray(reply.body[tab.section_list_key])).toBe(true);
      }
    },
  );

  it.each([
    [{ document_id: "nope", entity: "order" }, 404],
    [{ document_id: "x", entity: "invoice" }, 400],
    [{ entity: "order" }, 400],
  ])("refuses %j", async (body, status) => {
    expect((await call("api/crudFetch", body)).status).toBe(status);
  });
});

describe("crudEdit", () => {
  it("saves, answers the saved record and keeps the old state as a snapshot with its diff", async () => {
    const order = await firstOrder();
    const sent = asSent(order);
    const [firstLine] = sent.order_lines;
    sent.order_lines = [
      { ...firstLine, line_quantity: firstLine.line_quantity + 1 },
      ...sent.order_lines.slice(1),
      { line_description: "Extra visit", line_quantity: 2, line_unit_price: 50, temp: true },
    ];
    sent.order_notes = "Gate code 4411";

    const saved = await call("api/crudEdit", { document: sent });
    expect(saved.status).toBe(200);
    const doc = saved.body.document;
    expect(doc.order_notes).toBe("Gate code 4411");
    expect(doc.meta__active_tab).toBeUndefined();
    const added = doc.order_lines.at(-1);
    expect(added).toMatchObject({ line_amount: 100, _id: expect.any(String) });
    expect(added.temp).toBeUndefined();
    const expectedTotal =
      Math.round(doc.order_lines.reduce((sum: number, l: any) => sum + l.line_amount, 0) * 100) /
      100;
    expect(doc.order_total).toBe(expectedTotal);

    const refetched = await call("api/crudFetch", { document_id: order._id, entity: "order" });
    expect(refetched.body.order_notes).toBe("Gate code 4411");

    const live = await call("api/snapshotFetch", { document_id: order._id, entity: "order" });
    expect(live.body.diff).toMatchObject({
      order_notes: "added",
      order_total: "changed",
      [`order_lines[${firstLine._id}].line_quantity`]: "changed",
      [`order_lines[${added._id}]`]: "added",
    });
    expect(live.body.array_summaries).toEqual({ order_lines: "changed" });
    expect(live.body.newer_id).toBeNull();

    const stored = await call("api/snapshotFetch", { snapshot_id: live.body.older_id });
    expect(stored.body.data.order_notes).toBeUndefined();
    expect(stored.body.data.order_total).toBe(order.order_total);
    expect(stored.body.created_by).toEqual({ user_full_name: "Demo User" });
    expect(stored.body).toMatchObject({ diff: {}, older_id: null, newer_id: null });

    // A second save: the first snapshot gains a newer one whose diff is the first save.
    const again = asSent(doc);
    again.order_lines = again.order_lines.slice(0, -1);
    await call("api/crudEdit", { document: again });
    const list = await call("api/snapshotsFetch", { document_id: order._id, page: 0 });
    expect(list.body.snapshot_docs).toHaveLength(2);
    const [newest, oldest] = list.body.snapshot_docs;
    const newestState = await call("api/snapshotFetch", { snapshot_id: newest._id });
    expect(newestState.body).toMatchObject({ older_id: oldest._id, newer_id: null });
    expect(newestState.body.diff[`order_lines[${added._id}]`]).toBe("added");
    const now = await call("api/snapshotFetch", { document_id: order._id, entity: "order" });
    expect(now.body.diff[`order_lines[${added._id}]`]).toBe("removed");
    expect(now.body.data.order_lines.at(-1)).toMatchObject({
      _id: added._id,
      _snapshot_removed: true,
    });
  });

  it("stores nothing and keeps no snapshot when nothing changed", async () => {
    const lookup = await call("api/getLookup", {
      lookup: { lookup_section: "Sales", lookup_entity: "company" },
    });
    const id = lookup.body.results.hits[0]._id;
    const company = (await call("api/crudFetch", { document_id: id, entity: "company" })).body;
    const saved = await call("api/crudEdit", { document: asSent(company) });
    expect(saved.status).toBe(200);
    expect(saved.body.document.updated_at).toBe(company.updated_at);
    const list = await call("api/snapshotsFetch", { document_id: id, page: 0 });
    expect(list.body).toEqual({ snapshot_docs: [], snapshot_page: 0, snapshot_pages: 1 });
  });

  it.each([
    ["an unknown field", { order_colour: "red" }, "Unknown field of order: order_colour"],
    ["a bad option", { order_status: "lost" }, /Field order_status of order takes one of draft/],
    ["a wrong kind", { order_total: "lots" }, "Field order_total of order takes a number"],
    ["a missing reference", { order_company: { _id: "gone" } }, /names no company record: gone/],
    ["an empty required field", { order_company: null }, "Missing field: order_company"],
    ["a bad date", { order_date: "soon" }, "Field order_date of order takes a date"],
  ])("refuses %s", async (_case, change, message) => {
    const order = await firstOrder();
    const reply = await call("api/crudEdit", { document: { ...asSent(order), ...change } });
    expect(reply.status).toBe(400);
    expect(reply.body.error).toMatch(message);
  });

  it("keeps server-owned fields whatever the client sends", async () => {
    const order = await firstOrder();
    const reply = await call("api/crudEdit", {
      document: { ...asSent(order), document_number: "X-1", created_at: "2000-01-01T00:00:00Z" },
    });
    expect(reply.body.document).toMatchObject({
      document_number: order.document_number,
      created_at: order.created_at,
    });
  });
});

describe("crudFetchId", () => {
  it("creates a temp record from a template, finds it again, and the first save makes it real", async () => {
    const order = await firstOrder();
    const template = { order_company: order.order_company, entity: "order" };
    const created = await call("api/crudFetchId", { entity: "order", document: template });
    expect(created.status).toBe(200);
    const id = created.body.document_id;
    expect(created.body.document).toMatchObject({
      _id: id,
      temp: true,
      order_status: "draft",
      order_lines: [],
      order_company: { _id: order.order_company._id },
      document_number: expect.stringMatching(/^SO-\d+$/),
    });

    const again = await call("api/crudFetchId", { entity: "order", document: template });
    expect(again.body.document_id).toBe(id);
    const existing = await call("api/crudFetchId", {
      entity: "order",
      document: { _id: order._id },
    });
    expect(existing.body.document_id).toBe(order._id);

    // Never-saved records stay out of lookups.
    const filtered = await call("api/updateLookup", {
      lookup: (
        await call("api/getLookup", { lookup: { lookup_section: "Sales", lookup_entity: "order" } })
      ).body.lookupDoc,
      filter: { document_number: created.body.document.document_number },
    });
    const hits = async () =>
      (await call("api/getLookup", { lookup: filtered.body.lookupDoc })).body.results.hits_count;
    expect(await hits()).toBe(0);

    const fetched = (await call("api/crudFetch", { document_id: id, entity: "order" })).body;
    const saved = await call("api/crudEdit", { document: asSent(fetched) });
    expect(saved.status).toBe(200);
    expect(saved.body.document.temp).toBe(false);
    expect(await hits()).toBe(1);
    const list = await call("api/snapshotsFetch", { document_id: id, page: 0 });
    expect(list.body.snapshot_docs).toEqual([]);

    // With the temp record saved, the same template makes a new one.
    const next = await call("api/crudFetchId", { entity: "order", document: template });
    expect(next.body.document_id).not.toBe(id);
    await call("api/updateLookup", { lookup: filtered.body.lookupDoc, filter: {}, clear: true });
  });

  it("copies list rows with fresh ids, and a repeated copy finds the same record", async () => {
    const order = await firstOrder();
    const template = { order_company: order.order_company, order_lines: order.order_lines };
    const first = await call("api/crudFetchId", { entity: "order", document: template });
    const second = await call("api/crudFetchId", { entity: "order", document: template });
    expect(second.body.document_id).toBe(first.body.document_id);
    const lines = first.body.document.order_lines;
    expect(lines).toHaveLength(order.order_lines.length);
    expect(lines[0]._id).not.toBe(order.order_lines[0]._id);
    expect(lines[0].line_description).toBe(order.order_lines[0].line_description);
  });

  it.each([
    [{ entity: "order", document: { order_colour: "red" } }, 400],
    [{ entity: "invoice" }, 400],
    [{ entity: "order", document: { _id: "gone" } }, 404],
  ])("refuses %j", async (body, status) => {
    expect((await call("api/crudFetchId", body)).status).toBe(status);
  });

  it("lets only admins and managers create staff records", async () => {
    const staffToken = await server.signIn("lucas.keller@vantle.test");
    const reply = await call("api/crudFetchId", { entity: "staff", document: {} }, staffToken);
    expect(reply.status).toBe(400);
    expect(reply.body.error).toBe("Only admins and managers can change staff records");
  });
});

describe("pushes after a save", () => {
  it("refreshes everyone's row and patches the other clients as server truth, not the saver", async () => {
    const saverToken = await server.signIn();
    const saver = await client(saverToken);
    const other = await client(await server.signIn("evelyn.ingram@vantle.test"));

    const order = await firstOrder();
    const reply = await call(
      "api/crudEdit",
      {
        document: { ...asSent(order), order_notes: `pushed ${Date.now()}` },
      },
      saverToken,
    );
    expect(reply.status).toBe(200);
    await settle(saver);
    await settle(other);

    const [patch] = named(other.events, "emitWorkspacePatch");
    expect(patch).toEqual({
      workspaceId: order._id,
      patch: {
        order_notes: reply.body.document.order_notes,
        updated_at: reply.body.document.updated_at,
        document_revision: order.document_revision + 1,
      },
      dirty: false,
    });
    expect(named(saver.events, "emitWorkspacePatch")).toEqual([]);
    for (const events of [saver.events, other.events]) {
      const [refresh] = named(events, "emitWorkspaceRefresh");
      expect(refresh).toMatchObject({ entity: "order", newDocument: false });
      expect(refresh.dataDoc).toMatchObject({
        _id: order._id,
        order_notes: reply.body.document.order_notes,
      });
    }
  });

  it("skips only the socket the X-Socket-Id header names when it belongs to the saver", async () => {
    const shared = await server.signIn();
    const first = await client(shared);
    const second = await client(shared);
    const order = await firstOrder();
    await call(
      "api/crudEdit",
      { document: { ...asSent(order), order_notes: `named ${Date.now()}` } },
      shared,
      { "X-Socket-Id": first.socket.id! },
    );
    await settle(first);
    await settle(second);
    expect(named(first.events, "emitWorkspacePatch")).toEqual([]);
    expect(named(second.events, "emitWorkspacePatch")).toHaveLength(1);
  });

  it("retitles the orders of a renamed company and tells every client", async () => {
    const watcher = await client(await server.signIn("levi.crawford@vantle.test"));
    const order = await firstOrder();
    const companyId = order.order_company._id;
    const company = (await call("api/crudFetch", { document_id: companyId, entity: "company" }))
      .body;
    const saved = await call("api/crudEdit", {
      document: { ...asSent(company), company_name: "Renamed Works" },
    });
    expect(saved.body.document.document_title).toBe("Renamed Works");
    await settle(watcher);

    const title = `${order.document_number} Renamed Works`;
    const refetched = await call("api/crudFetch", { document_id: order._id, entity: "order" });
    expect(refetched.body).toMatchObject({
      document_title: title,
      order_company: { document_title: "Renamed Works" },
    });
    expect(named(watcher.events, "emitWorkspacePatch")).toContainEqual({
      workspaceId: order._id,
      patch: { document_title: title },
      dirty: false,
    });
    await call("api/crudEdit", {
      document: { ...asSent(company), company_name: company.company_name },
    });
  });

  it("tells everyone when a record's flag changes, with the new flag count", async () => {
    const watcher = await client(await server.signIn("levi.crawford@vantle.test"));
    const order = await firstOrder();
    expect(order.document_flagged).not.toBe(true);
    const before = (await call("api/userConfig", {})).body.flagCount as number;
    await call("api/crudEdit", { document: { ...asSent(order), document_flagged: true } });
    await settle(watcher);
    expect(named(watcher.events, "emitAllUpdate")).toEqual([
      { updateName: "flaggedDocs", updateDoc: { [order._id]: true } },
      { updateName: "flagCount", updateDoc: before + 1 },
    ]);
    expect((await call("api/userConfig", {})).body.flagCount).toBe(before + 1);

    // A socket joining later is told the current count and locks at once.
    const late = await client(token);
    await late.socket.emitWithAck("join-user", {});
    const [count, locks] = named(late.events, "emitAllUpdate");
    expect(count).toEqual({ updateName: "flagCount", updateDoc: before + 1 });
    expect(locks.updateName).toBe("lockedDocs");
    expect(Object.keys(locks.updateDoc)).toHaveLength(3);
    await call("api/crudEdit", { document: { ...asSent(order), document_flagged: false } });
  });
});
