import { describe, expect, it } from "vitest";
import { INVALID_TOKEN_MESSAGE } from "./channel.ts";
import { openedChannel, SIGNED_IN } from "./testing.ts";

/** A channel whose handlers record the events they get; `emitFailing` throws, `emitSignOut` signs out. */
function setup(stored: Record<string, string> = SIGNED_IN) {
  const handled: [string, unknown][] = [];
  const failure = new Error("handler broke");
  const opened = openedChannel(
    (signOut) => ({
      emitAllUpdate: (payload) => handled.push(["emitAllUpdate", payload]),
      emitWorkspacePatch: () => {
        throw failure;
      },
      emitSignOut: signOut,
    }),
    stored,
  );
  return { ...opened, handled, failure };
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

describe("sending", () => {
  it("sends only while connected and queues nothing for later", () => {
    const { socket, channel } = setup();
    expect(channel.emit("presence:open", { docId: "a" })).toBe(false);
    socket().serverConnects();
    expect(channel.emit("presence:open", { docId: "b" })).toBe(true);
    socket().serverDisconnects("transport close");
    expect(channel.emit("presence:close", { docId: "b" })).toBe(false);
    socket().serverConnects();
    expect(socket().emitted).toEqual([
      ["join-user", {}],
      ["presence:open", { docId: "b" }],
      ["join-user", {}],
    ]);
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
    expect(s.handled).toEqual([]);
    expect(first.emitted).toEqual([]);

    s.channel.open();
    expect(s.sockets).toHaveLength(2);
    s.socket().serverConnects();
    expect(s.channel.status()).toBe("connected");
  });
});

describe("pushed events", () => {
  it("hands each event to its handler and ignores events without one", () => {
    const s = setup();
    s.socket().fire("emitAllUpdate", { updateName: "flagCount", updateDoc: 3 });
    s.socket().fire("emitSomethingElse", {});
    expect(s.handled).toEqual([["emitAllUpdate", { updateName: "flagCount", updateDoc: 3 }]]);
    expect(s.log).not.toHaveBeenCalled();
  });

  it("signs out when a handler asks to", () => {
    const s = setup();
    s.socket().fire("emitSignOut", {});
    expect(s.store.entries()).not.toHaveProperty("demoAccessToken");
    expect(s.reload).toHaveBeenCalledOnce();
  });

  it("reports a failing handler and keeps receiving", () => {
    const s = setup();
    s.socket().fire("emitWorkspacePatch", { workspaceId: "d1", patch: {}, dirty: false });
    s.socket().fire("emitAllUpdate", { updateName: "flagCount", updateDoc: 1 });
    expect(s.log).toHaveBeenCalledWith("Realtime emitWorkspacePatch handler error:", s.failure);
    expect(s.handled).toEqual([["emitAllUpdate", { updateName: "flagCount", updateDoc: 1 }]]);
  });
});
