// The realtime channel against the real demo server, from Node: the same
// channel and dispatch the interface runs, with the Socket.IO client, real
// timers and a real session configuration store, over a server process on
// loopback.

import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { browserTimers, connectSocketIo } from "../../client/realtime/browserSources.ts";
import {
  createRealtimeChannel,
  type RealtimeChannel,
  type RealtimeSocket,
} from "../../client/realtime/channel.ts";
import { makePostFetch } from "../../client/request/request.ts";
import { createClientStorage, memoryStore } from "../../client/storage/index.ts";
import { startDemoServer, type DemoServer } from "../../client/testing/demoServer.ts";
import { neverChanges, waitFor } from "../../client/testing/waitFor.ts";
import { createConfigStore } from "../../records/config/configStore.ts";
import { pushedEvents } from "./dispatch.ts";

let server: DemoServer;
const channels: RealtimeChannel[] = [];

beforeAll(async () => {
  server = await startDemoServer();
}, 60000);

afterAll(async () => {
  for (const channel of channels) channel.close();
  await server.close();
});

/** A signed-in client of the `local` environment: storage, configuration store and channel. */
function client(token: string) {
  const store = memoryStore({
    systemEnv: "local",
    localClientApi: server.url,
    localAccessToken: token,
  });
  const storage = createClientStorage(() => store);
  const reload = vi.fn();
  const config = createConfigStore({
    postFetch: makePostFetch("vantle", { showToast: vi.fn(), storage, reload }),
  });
  const sent: string[] = [];
  const channel = createRealtimeChannel({
    // The Socket.IO client as the interface opens it, with what it sends recorded.
    connect: (url, options): RealtimeSocket => {
      const socket = connectSocketIo(url, options);
      return {
        get connected() {
          return socket.connected;
        },
        on: (event, handler) => socket.on(event, handler),
        emit: (event, ...args) => {
          sent.push(event);
          return socket.emit(event, ...args);
        },
        connect: () => socket.connect(),
        disconnect: () => socket.disconnect(),
      };
    },
    storage,
    reload,
    timers: browserTimers,
    visibility: { isHidden: () => false, ...neverChanges },
    online: neverChanges,
    handlers: (signOut) =>
      pushedEvents(
        {
          config,
          applyWorkspacePatch: vi.fn(),
          applyWorkspacePrepend: vi.fn(),
          notifyPatch: vi.fn(),
          shellBridge: {},
          raise: vi.fn(),
        },
        signOut,
      ),
  });
  channels.push(channel);
  channel.open();
  return { store, config, channel, reload, sent };
}

describe("the realtime channel against the demo server", () => {
  it("signs out when the server refuses the token", async () => {
    const { store, channel, reload } = client("not-a-token-the-server-issued");
    await waitFor("the sign-out", () => reload.mock.calls.length > 0);
    expect(store.entries()).toEqual({ systemEnv: "local", localClientApi: server.url });
    expect(channel.status()).toBe("reconnecting");
  });

  it("joins the user's room on connect, again after the server restarts, and on reconnect", async () => {
    const token = await server.signIn();
    const { config, channel, sent } = client(token);
    await waitFor("the connection", () => channel.status() === "connected");
    expect(sent).toEqual(["join-user"]);
    // Joining brings the organisation-wide state.
    await waitFor("the flag count", () => config.getState().flagCount !== null);

    await server.post(
      "api/testEmit",
      { event: "emitUserUpdate", payload: { action: { label: "linkCount", count: 4 } } },
      token,
    );
    await waitFor("the first link count", () => config.getState().linkCount === 4);

    await server.stop();
    await waitFor("the drop", () => channel.status() !== "connected");
    await server.start();
    await waitFor("the reconnection", () => channel.status() === "connected");
    expect(sent).toEqual(["join-user", "join-user"]);

    const pushed = await server.post(
      "api/testEmit",
      { event: "emitUserUpdate", payload: { action: { label: "linkCount", count: 7 } } },
      token,
    );
    expect(pushed).toEqual({ delivered: 1 });
    await waitFor("the second link count", () => config.getState().linkCount === 7);

    // An asked-for reconnect drops the connection and joins again.
    channel.reconnect();
    expect(channel.status()).toBe("disconnected");
    await waitFor("the asked-for reconnection", () => channel.status() === "connected");
    expect(sent).toEqual(["join-user", "join-user", "join-user"]);
  }, 60000);

  it("merges a record another client saves into the shown page", async () => {
    const { config, channel } = client(await server.signIn());
    const state = () => config.getState();
    await config.initConfig();
    await config.setLookup({ lookup_section: "Field", lookup_entity: "location" });
    await waitFor("the realtime connection", () => channel.status() === "connected");
    const row = state().hitDocs[3];
    if (!row) throw new Error("the page has too few rows");
    const name = `Renamed ${String(Date.now())}`;
    const otherClient = await server.signIn();
    await server.post(
      "api/crudEdit",
      { document: { _id: row._id, location_name: name } },
      otherClient,
    );
    await waitFor("the pushed row", () => state().hitDocs[3]?.location_name === name);
    expect(state().hitDocs[3]).toMatchObject({
      _id: row._id,
      location_company: row.location_company,
    });
  }, 60000);
});
