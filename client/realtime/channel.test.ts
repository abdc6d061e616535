import { describe, expect, it, vi } from "vitest";
import { createClientStorage, memoryStore } from "../storage/index.ts";
import { createRealtimeChannel, INVALID_TOKEN_MESSAGE, type ConnectionStatus } from "./channel.ts";
import { FakeSocket, manualTimers, recordingTargets, switchableSources } from "./testing.ts";

const SIGNED_IN = {
  systemEnv: "demo",
  demoClientApi: "https://org.example.com/",
  demoAccessToken: "tok-1",
};

function setup(stored: Record<string, string> = SIGNED_IN) {
  const store = memoryStore(stored);
  const sockets: FakeSocket[] = [];
  const clock = manualTimers();
  const sources = switchableSources();
  const recorded = recordingTargets();
  const reload = vi.fn();
  const log = vi.fn();
  const channel = createRealtimeChannel({
    connect: (url, options) => {
      const socket = new FakeSocket(url, options);
      sockets.push(socket);
      return socket;
    },
    storage: createClientStorage(() => store),
    reload,
    timers: clock.timers,
    visibility: sources.visibility,
    online: sources.online,
    targets: recorded.targets,
    log,
  });
  const statuses: ConnectionStatus[] = [];
  channel.subscribe(() => statuses.push(channel.status()));
  channel.open();
  const socket = () => {
    const last = sockets.at(-1);
    if (!last) throw new Error("no connection was opened");
    return last;
  };
  return { channel, store, sockets, socket, clock, sources, reload, log, statuses, ...recorded };
}

describe("opening the channel", () => {
  it("connects to the environment's server with the fixed options", () => {
    const { socket, channel } = setup();
    expect(socket().url).toBe("https://org.example.com/");
    expect(socket().options).toEqual({
      path: "/socket.io/",
      transports: ["websocket"],
      withCredentials: false,
      auth: { token: "tok-1" },
      reconnection: true,
      reconnectionAttempts: Infinity,
      reconnectionDelay: 1000,
      reconnectionDelayMax: 10000,
      randomizationFactor: 0.5,
    });
    expect(channel.status()).toBe("connecting");
  });

  it.each([
    ["no server address", { systemEnv: "demo", demoAccessToken: "tok-1" }],
    ["no token", { systemEnv: "demo", demoClientApi: "https://org.example.com/" }],
    ["a token of another environment", { ...SIGNED_IN, systemEnv: "main" }],
  ])("opens nothing with %s", (_case, stored) => {
    const { sockets, channel, sources } = setup(stored);
    expect(sockets).toEqual([]);
    expect(channel.status()).toBe("connecting");
    expect(sources.listenerCount()).toBe(0);
  });
});

describe("connection status", () => {
  it("sends join-user on every connect, first and later", () => {
    const { socket, statuses } = setup();
    socket().serverConnects();
    socket().serverDisconnects("transport close");
    socket().refuses("xhr poll error");
    socket().serverConnects();
    expect(socket().emitted).toEqual([
      ["join-user", {}],
      ["join-user", {}],
    ]);
    expect(statuses).toEqual(["connected", "disconnected", "reconnecting", "connected"]);
  });

  it("only sets reconnecting for a connection error with another message", () => {
    const { socket, channel, store, reload } = setup();
    socket().refuses("websocket error");
    expect(channel.status()).toBe("reconnecting");
    expect(store.entries()).toEqual(SIGNED_IN);
    expect(reload).not.toHaveBeenCalled();
  });

  it("signs out when the server refuses the token", () => {
    const { socket, channel, store, reload } = setup();
    socket().refuses(INVALID_TOKEN_MESSAGE);
    expect(channel.status()).toBe("reconnecting");
    expect(store.entries()).toEqual({
      systemEnv: "demo",
      demoClientApi: "https://org.example.com/",
    });
    expect(reload).toHaveBeenCalledOnce();
  });
});

describe("reconnect triggers", () => {
  it.each<[string, (s: ReturnType<typeof setup>) => void, number]>([
    [
      "the window becoming visible",
      (s) => {
        s.sources.setHidden(false);
      },
      1000,
    ],
    [
      "the network coming back",
      (s) => {
        s.sources.goOnline();
      },
      500,
    ],
  ])("%s while not connected connects after the delay", (_case, trigger, delay) => {
    const s = setup();
    s.socket().serverConnects();
    s.socket().serverDisconnects();
    trigger(s);
    s.clock.advance(delay - 1);
    expect(s.socket().connects).toBe(0);
    s.clock.advance(1);
    expect(s.socket().connects).toBe(1);
    expect(s.clock.pending()).toBe(0);
  });

  it.each<[string, (s: ReturnType<typeof setup>) => void]>([
    [
      "hiding and showing the window",
      (s) => {
        s.sources.setHidden(true);
        s.sources.setHidden(false);
      },
    ],
    [
      "the network coming back",
      (s) => {
        s.sources.goOnline();
      },
    ],
  ])("%s while connected schedules nothing", (_case, trigger) => {
    const s = setup();
    s.socket().serverConnects();
    trigger(s);
    expect(s.clock.pending()).toBe(0);
  });

  it("hiding the window schedules nothing even while disconnected", () => {
    const s = setup();
    s.sources.setHidden(true);
    expect(s.clock.pending()).toBe(0);
  });

  it("a scheduled connect does nothing when the socket connected meanwhile", () => {
    const s = setup();
    s.sources.goOnline();
    s.socket().serverConnects();
    s.clock.advance(500);
    expect(s.socket().connects).toBe(0);
  });

  it("reconnect disconnects and connects again after 500 ms", () => {
    const s = setup();
    s.socket().serverConnects();
    s.channel.reconnect();
    expect(s.socket().disconnects).toBe(1);
    expect(s.channel.status()).toBe("disconnected");
    s.clock.advance(500);
    expect(s.socket().connects).toBe(1);
    s.socket().serverConnects();
    expect(s.socket().emitted).toEqual([
      ["join-user", {}],
      ["join-user", {}],
    ]);
  });
});

describe("closing the channel", () => {
  it("cancels pending connects, disconnects and removes the triggers", () => {
    const s = setup();
    s.socket().serverConnects();
    s.channel.reconnect();
    s.sources.goOnline();
    expect(s.clock.pending()).toBe(2);
    s.channel.close();
    expect(s.clock.pending()).toBe(0);
    expect(s.sources.listenerCount()).toBe(0);
    s.clock.advance(1000);
    expect(s.socket().connects).toBe(0);
  });

  it("ignores events of the closed connection, and opens a new one when asked", () => {
    const s = setup();
    const first = s.socket();
    s.channel.close();
    first.fire("emitAllUpdate", { updateName: "flagCount", updateDoc: 4 });
    first.serverConnects();
    expect(s.targets.config.setFlagCount).not.toHaveBeenCalled();
    expect(first.emitted).toEqual([]);

    s.channel.open();
    expect(s.sockets).toHaveLength(2);
    s.socket().serverConnects();
    expect(s.channel.status()).toBe("connected");
  });
});

describe("pushed events", () => {
  it("hands a refreshed record to the session configuration", () => {
    const s = setup();
    const dataDoc = { _id: "o1", total: 5 };
    s.socket().fire("emitWorkspaceRefresh", { entity: "order", dataDoc, newDocument: true });
    expect(s.targets.config.socketUpdateTableRow).toHaveBeenCalledWith("order", dataDoc, true);
  });

  it.each([
    ["server truth", false],
    ["an unsaved edit", true],
  ])("applies a patch as %s, then calls the listeners and raises the window event", (_c, dirty) => {
    const s = setup();
    const order: string[] = [];
    s.targets.applyWorkspacePatch.mockImplementation(() => order.push("registry"));
    s.targets.notifyPatch.mockImplementation((docId: string) => order.push(`listeners ${docId}`));
    const patch = { status: "done" };
    s.socket().fire("emitWorkspacePatch", { workspaceId: 42, patch, dirty });
    expect(s.targets.applyWorkspacePatch).toHaveBeenCalledWith({
      workspaceId: "42",
      patch,
      dirty,
    });
    expect(order).toEqual(["registry", "listeners 42"]);
    expect(s.targets.notifyPatch).toHaveBeenCalledWith("42", patch);
    expect(s.raised).toEqual([["socket:docPatch", { docId: "42", patch }]]);
  });

  it("passes a prepend to the workspace store only", () => {
    const s = setup();
    s.socket().fire("emitWorkspacePrepend", {
      workspaceId: "d1",
      prependKey: "notes",
      prependValue: { text: "hi" },
      dirty: false,
    });
    expect(s.targets.applyWorkspacePrepend).toHaveBeenCalledWith({
      workspaceId: "d1",
      prependKey: "notes",
      prependValue: { text: "hi" },
      dirty: false,
    });
    expect(s.targets.notifyPatch).not.toHaveBeenCalled();
    expect(s.raised).toEqual([]);
  });

  it.each<[string, Record<string, unknown>, (s: ReturnType<typeof setup>) => void]>([
    [
      "linkCount 0",
      { label: "linkCount", count: 0 },
      (s) => {
        expect(s.targets.config.setLinkCount).toHaveBeenCalledWith(0);
      },
    ],
    [
      "reminderCount",
      { label: "reminderCount", count: 7 },
      (s) => {
        expect(s.targets.config.setReminderCount).toHaveBeenCalledWith(7);
      },
    ],
    [
      "executeFunction",
      { label: "executeFunction", functionName: "initZones" },
      (s) => {
        expect(s.raised).toEqual([["socket:executeFunction", { functionName: "initZones" }]]);
      },
    ],
    [
      "goOffline",
      { label: "goOffline" },
      (s) => {
        expect(s.store.entries()).not.toHaveProperty("demoAccessToken");
        expect(s.reload).toHaveBeenCalledOnce();
      },
    ],
  ])("user action %s", (_case, action, check) => {
    const s = setup();
    s.socket().fire("emitUserUpdate", { action });
    check(s);
  });

  it("opens a forced document through the shell bridge when one is published", () => {
    const s = setup();
    s.socket().fire("emitUserUpdate", {
      action: { label: "forceOpenDoc", entity: "order", _id: "o1" },
    });
    const openBox = vi.fn();
    s.targets.shellBridge.openBox = openBox;
    s.socket().fire("emitUserUpdate", {
      action: { label: "forceOpenDoc", entity: "order", _id: "o1" },
    });
    expect(openBox).toHaveBeenCalledExactlyOnceWith("order", "o1");
  });

  it.each([
    ["no action", {}],
    ["an unknown label", { action: { label: "dance" } }],
    ["no payload", undefined],
  ])("ignores a user update with %s", (_case, payload) => {
    const s = setup();
    s.socket().fire("emitUserUpdate", payload);
    expect(s.reload).not.toHaveBeenCalled();
    expect(s.raised).toEqual([]);
    expect(s.log).not.toHaveBeenCalled();
  });

  it("sets the flag count and replaces the locked documents", () => {
    const s = setup();
    const locked = { d1: { user_id: "u2", locked_at: "2026-12-01" } };
    s.socket().fire("emitAllUpdate", { updateName: "flagCount", updateDoc: 3 });
    s.socket().fire("emitAllUpdate", { updateName: "lockedDocs", updateDoc: locked });
    s.socket().fire("emitAllUpdate", { updateName: "somethingElse", updateDoc: 1 });
    expect(s.targets.config.setFlagCount).toHaveBeenCalledExactlyOnceWith(3);
    expect(s.targets.config.setLockedDocs).toHaveBeenCalledExactlyOnceWith(locked);
  });

  it("accumulates flagged-document updates", () => {
    const s = setup();
    s.socket().fire("emitAllUpdate", { updateName: "flaggedDocs", updateDoc: { a: true } });
    s.socket().fire("emitAllUpdate", {
      updateName: "flaggedDocs",
      updateDoc: { b: true, a: false },
    });
    expect(s.flagged()).toEqual({ b: true });
  });

  it("reports a failing handler and keeps receiving", () => {
    const s = setup();
    const failure = new Error("listener broke");
    s.targets.notifyPatch.mockImplementation(() => {
      throw failure;
    });
    s.socket().fire("emitWorkspacePatch", { workspaceId: "d1", patch: {}, dirty: false });
    s.socket().fire("emitAllUpdate", { updateName: "flagCount", updateDoc: 1 });
    expect(s.log).toHaveBeenCalledWith("Realtime emitWorkspacePatch handler error:", failure);
    expect(s.targets.config.setFlagCount).toHaveBeenCalledWith(1);
  });
});
