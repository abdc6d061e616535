import { randomUUID } from "node:crypto";
import { io, type Socket } from "socket.io-client";
import { afterEach, describe, expect, it } from "vitest";
import { connectAgent, type Agent } from "./agent";
import { sameKey, startSupportService, type SupportService } from "./service";

const KEY = "agent-key-for-tests";
let service: SupportService | undefined;
const open: { close: () => unknown }[] = [];

afterEach(async () => {
  for (const socket of open.splice(0)) socket.close();
  await service?.close();
  service = undefined;
});

async function start(agentKey: string | undefined = KEY) {
  service = await startSupportService({
    port: 0,
    agentKey,
    iceServers: [{ urls: "stun:127.0.0.1:3478" }],
    log: () => undefined,
  });
  return service;
}

/** A client socket with an inbox of every message it received. */
interface Client {
  socket: Socket;
  next: (event: string) => Promise<Record<string, unknown>>;
  all: (event: string) => Record<string, unknown>[];
}

function client(auth: Record<string, unknown> = {}): Promise<Client> {
  const socket = io(service?.url ?? "", {
    path: "/socket.io/",
    transports: ["websocket"],
    reconnection: false,
    auth: { environment: "demo", hardware: randomUUID(), ...auth },
  });
  open.push(socket);
  const inbox = new Map<string, Record<string, unknown>[]>();
  const used = new Map<string, number>();
  const waiters = new Map<string, ((m: Record<string, unknown>) => void)[]>();
  socket.onAny((event: string, message: Record<string, unknown>) => {
    const list = inbox.get(event) ?? [];
    list.push(message);
    inbox.set(event, list);
    const waiting = waiters.get(event)?.shift();
    if (waiting) {
      used.set(event, (used.get(event) ?? 0) + 1);
      waiting(message);
    }
  });
  const c: Client = {
    socket,
    next(event) {
      const list = inbox.get(event) ?? [];
      const at = used.get(event) ?? 0;
      if (list.length > at) {
        used.set(event, at + 1);
        return Promise.resolve(list[at] as Record<string, unknown>);
      }
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => {
          reject(new Error(`no ${event}`));
        }, 5000);
        const list2 = waiters.get(event) ?? [];
        list2.push((m) => {
          clearTimeout(timer);
          resolve(m);
        });
        waiters.set(event, list2);
      });
    },
    all: (event) => [...(inbox.get(event) ?? [])],
  };
  return new Promise((resolve, reject) => {
    socket.once("connect", () => {
      resolve(c);
    });
    socket.once("connect_error", reject);
  });
}

async function agent(name = "Ada"): Promise<Agent> {
  const a = await connectAgent({ url: service?.url ?? "", agentKey: KEY, agentName: name });
  open.push(a);
  return a;
}

/** Lets messages in flight arrive before checking that something did not. */
const settle = () => new Promise((resolve) => setTimeout(resolve, 150));

/** A client whose request an agent accepted. */
async function acceptedSession() {
  await start();
  const support = await agent();
  const user = await client();
  user.socket.emit("support:request");
  const { sessionId } = await user.next("support:requested");
  support.accept(sessionId as string);
  const accepted = await user.next("support:accepted");
  return { support, user, sessionId: sessionId as string, accepted };
}

describe("the support service", () => {
  it("compares agent keys whole and refuses every agent without a configured key", () => {
    expect(sameKey(KEY, KEY)).toBe(true);
    for (const [given, expected] of [
      ["agent-key-for-test", KEY],
      [`${KEY}x`, KEY],
      [undefined, KEY],
      [KEY, undefined],
      ["", ""],
    ] as const) {
      expect(sameKey(given, expected)).toBe(false);
    }
  });

  it("lets agents in only with the key and clients only with an environment and hardware id", async () => {
    await start();
    await expect(connectAgent({ url: service?.url ?? "", agentKey: "wrong" })).rejects.toThrow(
      "Unknown agent",
    );
    await expect(agent()).resolves.toBeTruthy();
    for (const auth of [
      { environment: "staging" },
      { hardware: "not-a-uuid" },
      { environment: undefined },
    ]) {
      await expect(client(auth)).rejects.toThrow("Unknown client");
    }
    await service?.close();
    await start(undefined);
    await expect(connectAgent({ url: service?.url ?? "", agentKey: "" })).rejects.toThrow();
  });

  it("tells clients whether an agent is online, when they connect and when that changes", async () => {
    await start();
    const user = await client();
    expect(await user.next("support:presence")).toEqual({ online: false });
    const first = await agent("Ada");
    expect(await user.next("support:presence")).toEqual({ online: true });
    const second = await agent("Bo");
    second.close();
    first.close();
    expect(await user.next("support:presence")).toEqual({ online: false });
    // A second agent coming and going while one stays changes nothing.
    expect(user.all("support:presence")).toHaveLength(3);
  });

  it("refuses a request with no agent online, and a second request while one is open", async () => {
    await start();
    const user = await client();
    user.socket.emit("support:request");
    expect(await user.next("support:error")).toEqual({ error: "No support agent is online" });
    const support = await agent();
    user.socket.emit("support:request");
    const requested = await user.next("support:requested");
    expect(requested).toMatchObject({ status: "pending" });
    const request = await support.next("agent:request");
    expect(request).toMatchObject({ sessionId: requested.sessionId, environment: "demo" });
    user.socket.emit("support:request");
    expect(await user.next("support:error")).toEqual({
      error: "A support request is already open",
    });
  });

  it("gives the session to the first agent that accepts", async () => {
    await start();
    const ada = await agent("Ada");
    const bo = await agent("Bo");
    const user = await client();
    user.socket.emit("support:request");
    const { sessionId } = await user.next("support:requested");
    ada.accept(sessionId as string);
    expect(await user.next("support:accepted")).toEqual({
      sessionId,
      iceServers: [{ urls: "stun:127.0.0.1:3478" }],
      agentName: "Ada",
    });
    bo.accept(sessionId as string);
    expect(await bo.next("agent:taken")).toEqual({ sessionId });
    await settle();
    expect(user.all("support:accepted")).toHaveLength(1);
  });

  it("relays signalling, the pointer and diagnostics only within the session", async () => {
    const { support, user, sessionId } = await acceptedSession();
    const other = await client();
    const description = { type: "offer", sdp: "v=0" };
    user.socket.emit("support:offer", { sessionId, description });
    expect(await support.next("agent:offer")).toEqual({ sessionId, description });
    user.socket.emit("support:ice-candidate", { sessionId, candidate: { candidate: "c1" } });
    expect(await support.next("agent:ice-candidate")).toMatchObject({ sessionId });
    support.answer(sessionId, { type: "answer", sdp: "v=0" });
    expect(await user.next("support:answer")).toMatchObject({ sessionId });
    support.candidate(sessionId, { candidate: "c2" });
    expect(await user.next("support:ice-candidate")).toMatchObject({ sessionId });
    support.pointerMove(sessionId, 0.25, 0.75);
    expect(await user.next("support:pointer-move")).toEqual({ sessionId, x: 0.25, y: 0.75 });
    support.pointerClick(sessionId, 0.5, 0.5);
    expect(await user.next("support:pointer-click")).toEqual({ sessionId, x: 0.5, y: 0.5 });
    support.diagnostic(sessionId, { failed: true, cause: "capture" });
    expect(await user.next("support:diagnostic")).toMatchObject({ sessionId, cause: "capture" });

    // Another client naming the session, an agent naming another session, a message without one.
    other.socket.emit("support:offer", { sessionId, description });
    support.pointerClick("another-session", 0.5, 0.5);
    support.socket.emit("agent:pointer-click", { x: 0.5, y: 0.5 });
    await settle();
    expect(support.received("agent:offer")).toHaveLength(1);
    expect(user.all("support:pointer-click")).toHaveLength(1);
  });

  it.each(["client", "agent", "client disconnect", "agent disconnect"])(
    "ends the session on both sides when the %s ends it",
    async (by) => {
      const { support, user, sessionId } = await acceptedSession();
      if (by === "client") user.socket.emit("support:end", { sessionId, reason: "user-stopped" });
      if (by === "agent") support.end(sessionId, "agent-ended");
      if (by === "client disconnect") user.socket.close();
      if (by === "agent disconnect") support.close();
      const endedBy = by.startsWith("client") ? "client" : "agent";
      const reason = by.endsWith("disconnect")
        ? "disconnected"
        : by === "client"
          ? "user-stopped"
          : "agent-ended";
      if (!by.startsWith("agent disconnect")) {
        expect(await support.next("agent:ended")).toEqual({ sessionId, endedBy, reason });
      }
      if (!by.startsWith("client disconnect")) {
        expect(await user.next("support:ended")).toEqual({ sessionId, endedBy, reason });
        // The client may ask again.
        if (by === "agent disconnect") await agent();
        user.socket.emit("support:request");
        expect(await user.next("support:requested")).toMatchObject({ status: "pending" });
      }
    },
  );
});
