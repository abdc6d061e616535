import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { io as connect } from "socket.io-client";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startServer, type RunningServer } from "../server";
import { DEFAULT_DEMO_EMAIL, DEFAULT_DEMO_PASSWORD } from "../settings";
import { startTestServer, type TestServer } from "../testing/harness";
import { isLoopback, MAX_TEST_PAYLOADS } from "./testControl";

describe("isLoopback", () => {
  it.each([
    ["127.0.0.1", true],
    ["127.8.9.10", true],
    ["::ffff:127.0.0.1", true],
    ["::1", true],
    ["10.0.0.1", false],
    ["::ffff:192.168.1.2", false],
    ["fe80::1", false],
    [undefined, false],
  ])("%s -> %s", (address, expected) => {
    expect(isLoopback(address)).toBe(expected);
  });
});

describe("the test control endpoint", () => {
  it("is not there on a server started without the test setting", async () => {
    const server: TestServer = await startTestServer();
    try {
      const token = await server.signIn();
      const reply = await server.post("api/testEmit", { event: "emitUserUpdate" }, { token });
      expect(reply.status).toBe(404);
    } finally {
      await server.close();
    }
  });

  describe("on a server started for tests", () => {
    let server: RunningServer;
    let dir: string;

    beforeAll(async () => {
      dir = await mkdtemp(path.join(tmpdir(), "vantle-demo-control-"));
      server = await startServer({ port: 0, dataDir: dir, log: () => {}, testControl: true });
    });

    afterAll(async () => {
      await server?.close();
      await rm(dir, { recursive: true, force: true });
    });

    async function post(body: unknown, token?: string) {
      const response = await fetch(`${server.url}api/testEmit`, {
        method: "POST",
        headers: {
          "Content-Type": "application/json",
          ...(token ? { Authorization: `Bearer ${token}` } : {}),
        },
        body: JSON.stringify(body),
      });
      return { status: response.status, body: (await response.json()) as any };
    }

    async function signIn(email: string): Promise<string> {
      const response = await fetch(`${server.url}api/auth`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ email, password: DEFAULT_DEMO_PASSWORD }),
      });
      return ((await response.json()) as { accessToken: string }).accessToken;
    }

    it("pushes an event to the caller's sockets", async () => {
      const token = await signIn(DEFAULT_DEMO_EMAIL);
      const socket = connect(server.url, {
        path: "/socket.io/",
        transports: ["websocket"],
        reconnection: false,
        auth: { token },
      });
      try {
        await socket.emitWithAck("join-user", {});
        const received = new Promise((resolve) => socket.once("emitUserUpdate", resolve));
        const payload = { action: { label: "linkCount", count: 2 } };
        const reply = await post({ event: "emitUserUpdate", payload }, token);
        expect(reply).toEqual({ status: 200, body: { delivered: 1 } });
        expect(await received).toEqual(payload);
      } finally {
        socket.close();
      }
    });

    it("pushes a list of payloads in order, and refuses a list that is not one", async () => {
      const token = await signIn(DEFAULT_DEMO_EMAIL);
      const socket = connect(server.url, {
        path: "/socket.io/",
        transports: ["websocket"],
        reconnection: false,
        auth: { token },
      });
      try {
        await socket.emitWithAck("join-user", {});
        const payloads = Array.from({ length: 500 }, (_, n) => ({ n }));
        const seen: unknown[] = [];
        const all = new Promise<void>((resolve) => {
          socket.on("emitBurst", (payload: unknown) => {
            seen.push(payload);
            if (seen.length === payloads.length) resolve();
          });
        });
        expect(await post({ event: "emitBurst", payloads }, token)).toEqual({
          status: 200,
          body: { delivered: 1 },
        });
        await all;
        expect(seen).toEqual(payloads);
        for (const bad of [[], "x", Array.from({ length: MAX_TEST_PAYLOADS + 1 }, () => 0)]) {
          expect((await post({ event: "emitBurst", payloads: bad }, token)).status).toBe(400);
        }
      } finally {
        socket.close();
      }
    });

    it("needs a token, and an admin to push to others", async () => {
      expect((await post({ event: "x" })).status).toBe(401);
      const staff = await signIn("hudson.ellis@vantle.test");
      const toAll = await post({ event: "x", to: "all" }, staff);
      expect(toAll).toEqual({
        status: 400,
        body: { error: "Only an admin can push to other users" },
      });
      const toOther = await post({ event: "x", user_id: "someone" }, staff);
      expect(toOther.status).toBe(400);
      expect((await post({ event: "x" }, staff)).body).toEqual({ delivered: 0 });
    });
  });
});
