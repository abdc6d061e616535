import { io as connect, type Socket } from "socket.io-client";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { startTestServer, type TestServer } from "../testing/harness";
import { INVALID_TOKEN_MESSAGE } from "./realtime";

let server: TestServer;
const sockets: Socket[] = [];

beforeAll(async () => {
  server = await startTestServer();
});

afterEach(() => {
  for (const socket of sockets.splice(0)) socket.close();
});

afterAll(async () => {
  await server?.close();
});

/** Connects the way the client does: WebSocket only, token in the auth payload. */
function open(auth: Record<string, unknown>): Socket {
  const socket = connect(server.url, {
    path: "/socket.io/",
    transports: ["websocket"],
    reconnection: false,
    auth,
  });
  sockets.push(socket);
  return socket;
}

function outcome(
  socket: Socket,
): Promise<{ connected: true } | { connected: false; message: string }> {
  return new Promise((resolve) => {
    socket.once("connect", () => resolve({ connected: true }));
    socket.once("connect_error", (err) => resolve({ connected: false, message: err.message }));
  });
}

describe("realtime handshake", () => {
  it.each([
    ["no token", {}],
    ["an unknown token", { token: "not-a-token-we-issued" }],
    ["a token that is not text", { token: 12345 }],
  ])("refuses %s", async (_case, auth) => {
    expect(await outcome(open(auth))).toEqual({ connected: false, message: INVALID_TOKEN_MESSAGE });
  });

  it("refuses a token revoked by logout", async () => {
    const token = await server.signIn();
    await server.post("api/logout", {}, { token });
    expect(await outcome(open({ token }))).toEqual({
      connected: false,
      message: "Authentication error: Invalid token",
    });
  });

  it("accepts a valid token, and join-user puts the socket in the user's own room", async () => {
    const token = await server.signIn();
    const userId: string = (await server.post("api/userConfig", {}, { token })).body.currentUserId;
    const socket = open({ token });
    expect(await outcome(socket)).toEqual({ connected: true });

    const joined = await socket.timeout(5000).emitWithAck("join-user", { userId: "someone-else" });
    expect(joined).toEqual({ userId });

    const received = new Promise((resolve) => socket.once("emitUserUpdate", resolve));
    server.realtime.emitToUser("someone-else", "emitUserUpdate", {
      action: { label: "wrong room" },
    });
    server.realtime.emitToUser(userId, "emitUserUpdate", {
      action: { label: "linkCount", count: 3 },
    });
    expect(await received).toEqual({ action: { label: "linkCount", count: 3 } });
  });

  it("disconnects the sockets of a token when it signs out", async () => {
    const token = await server.signIn();
    const socket = open({ token });
    await outcome(socket);
    const disconnected = new Promise<string>((resolve) => socket.once("disconnect", resolve));

    await server.post("api/logout", {}, { token });

    expect(await disconnected).toBe("io server disconnect");
  });
});
