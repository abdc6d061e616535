import { describe, expect, it, vi } from "vitest";
import {
  CLEAR_AFTER_MS,
  createSupportStore,
  TEXTS,
  type SupportHost,
  type SupportSocket,
  type SupportStatus,
} from "./supportStore.ts";

const SESSION = "s-1";

function harness(options: { available?: boolean; offer?: () => Promise<unknown> } = {}) {
  const handlers = new Map<string, (payload: unknown) => void>();
  const emitted: [string, unknown][] = [];
  const socket: SupportSocket & { connected: boolean } = {
    connected: true,
    on: (event, listener) => handlers.set(event, listener),
    emit: (event, payload) => emitted.push([event, payload]),
    disconnect: vi.fn(),
  };
  const hostListeners = new Map<string, (payload: unknown) => void>();
  const host: SupportHost = {
    available: vi.fn(() => Promise.resolve(options.available ?? true)),
    createOffer: vi.fn(
      options.offer ?? (() => Promise.resolve({ description: { type: "offer", sdp: "v=0" } })),
    ),
    setAnswer: vi.fn(() => Promise.resolve(null)),
    addIceCandidate: vi.fn(() => Promise.resolve(null)),
    stop: vi.fn(() => Promise.resolve(null)),
    listen: vi.fn((event: string, handler: (payload: unknown) => void) => {
      hostListeners.set(event, handler);
      return Promise.resolve(() => undefined);
    }),
  };
  const timers: { run: () => void; at: number; handle: number }[] = [];
  let now = 1_000;
  const clickAt = vi.fn();
  const log = vi.fn();
  const connect = vi.fn(() => socket);
  const store = createSupportStore({
    url: "http://127.0.0.1:9/",
    environment: "demo",
    machineId: () => "0b6c2e52-6f43-4f7a-9d55-6d0e0f5f7c11",
    connect,
    host,
    window: { innerWidth: 1000, innerHeight: 800, clickAt },
    clock: {
      now: () => now,
      setTimeout: (run, ms) => {
        const handle = timers.length + 1;
        timers.push({ run, at: now + ms, handle });
        return handle;
      },
      clearTimeout: (handle) => {
        const i = timers.findIndex((t) => t.handle === handle);
        if (i >= 0) timers.splice(i, 1);
      },
    },
    log,
  });
  store.start();
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
  return {
    store,
    socket,
    host,
    emitted,
    clickAt,
    log,
    connect,
    receive: async (event: string, payload: unknown) => {
      handlers.get(event)?.(payload);
      await settle();
    },
    hostEvent: (event: string, payload: unknown) => hostListeners.get(event)?.(payload),
    advance: (ms: number) => {
      now += ms;
      for (const timer of timers.filter((t) => t.at <= now)) {
        timers.splice(timers.indexOf(timer), 1);
        timer.run();
      }
    },
    settle,
  };
}

/** A harness whose session is in `status` with id SESSION. */
async function inStatus(status: SupportStatus | "none") {
  const h = harness();
  if (status === "none") return h;
  await h.store.requestSupport();
  if (status === "requesting") return h;
  await h.receive("support:requested", { sessionId: SESSION, status: "pending" });
  if (status === "pending") return h;
  if (status === "ended") {
    await h.receive("support:ended", { sessionId: SESSION });
    return h;
  }
  await h.receive("support:accepted", { sessionId: SESSION, iceServers: [] });
  return h;
}

describe("the support store", () => {
  it("connects with the environment and machine id, websocket only, reconnecting without limit", () => {
    const { connect } = harness();
    expect(connect).toHaveBeenCalledWith("http://127.0.0.1:9/", {
      path: "/socket.io/",
      transports: ["websocket"],
      withCredentials: false,
      auth: { environment: "demo", hardware: "0b6c2e52-6f43-4f7a-9d55-6d0e0f5f7c11" },
      reconnection: true,
      reconnectionAttempts: Infinity,
      reconnectionDelay: 1000,
      reconnectionDelayMax: 10_000,
    });
  });

  it("asks nothing while disconnected, and nothing without streaming", async () => {
    const offline = harness();
    offline.socket.connected = false;
    await offline.store.requestSupport();
    expect(offline.store.getState().error).toBe("Support connection is not ready");
    expect(offline.emitted).toEqual([]);

    const noStreaming = harness({ available: false });
    await noStreaming.store.requestSupport();
    expect(noStreaming.store.getState()).toMatchObject({ error: TEXTS.windowsOnly, session: null });
    expect(noStreaming.host.stop).toHaveBeenCalled();
    expect(noStreaming.emitted).toEqual([]);
  });

  it("requests, is accepted, offers and shares; the agent's click lands in the window", async () => {
    const h = harness();
    await h.store.requestSupport();
    expect(h.emitted).toEqual([["support:request", {}]]);
    await h.receive("support:requested", { sessionId: SESSION, status: "pending" });
    expect(h.store.getState()).toMatchObject({ pending: true, session: { status: "pending" } });
    await h.receive("support:accepted", { sessionId: SESSION, agentName: "Ada" });
    // No ICE servers given: an empty list.
    expect(h.host.createOffer).toHaveBeenCalledWith({ sessionId: SESSION, iceServers: [] });
    expect(h.emitted[1]).toEqual([
      "support:offer",
      { sessionId: SESSION, description: { type: "offer", sdp: "v=0" } },
    ]);
    expect(h.store.getState()).toMatchObject({ sharingActive: true, pending: false });
    h.hostEvent("support:native-ice-candidate", { candidate: "c1" });
    expect(h.emitted[2]).toEqual([
      "support:ice-candidate",
      { sessionId: SESSION, candidate: { candidate: "c1" } },
    ]);
    await h.receive("support:answer", { sessionId: SESSION, description: { type: "answer" } });
    expect(h.host.setAnswer).toHaveBeenCalledWith({ type: "answer" });
    await h.receive("support:pointer-click", {
      sessionId: SESSION,
      x: 0.5,
      y: 0.5,
      button: "right",
    });
    expect(h.clickAt).toHaveBeenCalledWith(500, 400, 2);
    await h.receive("support:pointer-move", { sessionId: SESSION, x: 1.7, y: "abc" });
    expect(h.store.getState().agentCursor).toEqual({ x: 1, y: 0, visible: true, clickedAt: 0 });
    h.store.stopSharing();
    expect(h.emitted.at(-1)).toEqual(["support:end", { sessionId: SESSION }]);
    expect(h.store.getState()).toMatchObject({ session: null, sharingActive: false });
  });

  it("logs a failed offer once, ends the session with the reason and stays pending until stopped", async () => {
    const h = harness({ offer: () => Promise.reject(new Error("no window to capture")) });
    await h.store.requestSupport();
    await h.receive("support:requested", { sessionId: SESSION });
    await h.receive("support:accepted", { sessionId: SESSION, iceServers: [] });
    const state = h.store.getState();
    expect(state.nativeEvents).toHaveLength(1);
    expect(state.nativeEvents[0]).toMatchObject({
      stage: "capture:failed",
      status: "failed",
      message: "no window to capture",
      likelyCause: "Native app-window capture failed on the client machine",
    });
    expect(h.emitted.at(-1)).toEqual([
      "support:end",
      { sessionId: SESSION, reason: "native-capture-failed" },
    ]);
    expect(state).toMatchObject({ error: "no window to capture", session: { status: "failed" } });
    expect(state.pending).toBe(true);
    h.store.stopSharing();
    expect(h.store.getState().pending).toBe(false);
  });

  it("drops an ended session after 10 s, unless a failed diagnostic was seen", async () => {
    const h = await inStatus("connecting");
    await h.receive("support:ended", { sessionId: SESSION, endedBy: "agent" });
    expect(h.store.getState().session).toMatchObject({ status: "ended", endedBy: "agent" });
    h.advance(CLEAR_AFTER_MS - 1);
    expect(h.store.getState().session).not.toBeNull();
    h.advance(1);
    expect(h.store.getState().session).toBeNull();

    const kept = await inStatus("connecting");
    kept.hostEvent("support:native-status", { stage: "encoder:failed", status: "failed" });
    await kept.receive("support:ended", { sessionId: SESSION });
    kept.advance(CLEAR_AFTER_MS);
    expect(kept.store.getState().session).toMatchObject({ status: "ended" });
    expect(kept.store.getState().failedDiagnostic?.likelyCause).toBe(
      "Video encoder failed on the client machine",
    );
  });

  it("keeps the newest 100 diagnostics first, and names a failure without cause or message", async () => {
    const h = await inStatus("connecting");
    for (let i = 1; i <= 101; i++) h.hostEvent("support:native-status", { stage: `s${i}` });
    const events = h.store.getState().nativeEvents;
    expect(events).toHaveLength(100);
    expect(events[0]?.stage).toBe("s101");
    expect(events.at(-1)?.stage).toBe("s2");
    await h.receive("support:diagnostic", { status: "failed" });
    expect(h.store.getState().error).toBe("Support diagnostic failure");
  });

  // What a session accepts from the service, in each status: its own id, another, none.
  it.each([
    ["support:requested", "requesting", undefined, true],
    ["support:requested", "requesting", "other", true],
    ["support:requested", "pending", SESSION, true],
    ["support:requested", "pending", "other", false],
    ["support:requested", "none", SESSION, false],
    ["support:requested", "connecting", SESSION, false],
    ["support:requested", "ended", SESSION, false],
    ["support:accepted", "pending", SESSION, true],
    ["support:accepted", "pending", "other", false],
    ["support:accepted", "pending", undefined, false],
    ["support:accepted", "none", SESSION, false],
    ["support:accepted", "requesting", SESSION, false],
    ["support:accepted", "connecting", SESSION, false],
    ["support:accepted", "ended", SESSION, false],
  ] as const)("%s while %s with id %s: applied %s", async (event, status, id, applied) => {
    const h = await inStatus(status);
    const before = h.store.getState().session;
    const offers = vi.mocked(h.host.createOffer).mock.calls.length;
    await h.receive(event, { sessionId: id });
    const after = h.store.getState().session;
    if (applied) {
      expect(after?.status).toBe(event === "support:requested" ? "pending" : "connecting");
    } else {
      expect(after).toEqual(before);
      expect(vi.mocked(h.host.createOffer).mock.calls.length).toBe(offers);
      expect(h.log).toHaveBeenCalledWith(`SupportProvider: ignored ${event} for another session`);
    }
  });

  it.each([
    ["connecting", SESSION, true],
    ["connecting", "other", false],
    ["connecting", undefined, false],
    ["pending", SESSION, false],
    ["none", SESSION, false],
  ] as const)("pointer messages while %s with id %s: applied %s", async (status, id, applied) => {
    const h = await inStatus(status);
    await h.receive("support:pointer-move", { sessionId: id, x: 0.2, y: 0.3 });
    await h.receive("support:pointer-click", { sessionId: id, x: 0.5, y: 0.5 });
    expect(h.store.getState().agentCursor.visible).toBe(applied);
    expect(h.clickAt).toHaveBeenCalledTimes(applied ? 1 : 0);
  });

  it("tears down: stops streaming, disconnects and forgets the timer", async () => {
    const h = await inStatus("ended");
    h.store.dispose();
    expect(h.socket.disconnect).toHaveBeenCalled();
    expect(h.host.stop).toHaveBeenCalled();
    expect(h.store.getState().session).toBeNull();
  });
});
