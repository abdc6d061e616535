import Database from "better-sqlite3";
import path from "node:path";
import { io as connect } from "socket.io-client";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { DATABASE_FILE } from "../db/database";
import { INVALID_TOKEN_MESSAGE } from "../realtime/realtime";
import { DEFAULT_DEMO_EMAIL, DEFAULT_DEMO_PASSWORD } from "../settings";
import { startTestServer, type TestServer } from "../testing/harness";
import { tokenDigest } from "./tokens";

// Token lifetime and sign-in limits, on a server whose clock the tests move.

const DAY = 24 * 60 * 60 * 1000;
const MINUTE = 60 * 1000;

let server: TestServer;
let time = Date.UTC(2026, 10, 30, 12);
const advance = (ms: number) => {
  time += ms;
};

beforeAll(async () => {
  server = await startTestServer(undefined, false, { now: () => new Date(time) });
});

afterAll(async () => {
  await server?.close();
});

function withDatabase<T>(work: (db: Database.Database) => T): T {
  const db = new Database(path.join(server.dataDir, DATABASE_FILE));
  try {
    return work(db);
  } finally {
    db.close();
  }
}

function handshake(token: string): Promise<string> {
  const socket = connect(server.url, {
    path: "/socket.io/",
    transports: ["websocket"],
    reconnection: false,
    auth: { token },
  });
  return new Promise<string>((resolve) => {
    socket.once("connect", () => resolve("connected"));
    socket.once("connect_error", (err) => resolve(err.message));
  }).finally(() => socket.close());
}

describe("access token lifetime", () => {
  it("renews a token on each use and expires it 30 days after the last", async () => {
    const token = await server.signIn();
    for (const days of [20, 20, 29]) {
      advance(days * DAY);
      expect((await server.post("api/userConfig", {}, { token })).status).toBe(200);
    }
    advance(30 * DAY);
    const expired = await server.post("api/userConfig", {}, { token });
    const unknown = await server.post("api/userConfig", {}, { token: "never-issued" });
    expect(expired.status).toBe(401);
    expect(expired.body).toEqual(unknown.body);
    expect(expired.headers.get("www-authenticate")).toBe(unknown.headers.get("www-authenticate"));
  });

  it("counts a realtime handshake as a use, and refuses an expired token as an invalid one", async () => {
    const token = await server.signIn();
    advance(25 * DAY);
    expect(await handshake(token)).toBe("connected");
    advance(25 * DAY);
    expect((await server.post("api/userConfig", {}, { token })).status).toBe(200);
    advance(31 * DAY);
    expect(await handshake(token)).toBe(INVALID_TOKEN_MESSAGE);
  });

  it("refuses a token last used in 2000 and removes it when it is presented", async () => {
    const token = await server.signIn();
    const digest = tokenDigest(token);
    withDatabase((db) =>
      db
        .prepare("UPDATE tokens SET created_at = ?, used_at = ? WHERE token_hash = ?")
        .run("2000-01-01T00:00:00.000Z", "2000-01-01T00:00:00.000Z", digest),
    );
    expect((await server.post("api/userConfig", {}, { token })).status).toBe(401);
    const left = withDatabase((db) =>
      db.prepare("SELECT COUNT(*) FROM tokens WHERE token_hash = ?").pluck().get(digest),
    );
    expect(left).toBe(0);
  });

  it("removes expired tokens when the server starts", async () => {
    const first = await startTestServer(undefined, true);
    const kept = await first.signIn();
    const old = await first.signIn();
    await first.close();
    const db = new Database(path.join(first.dataDir, DATABASE_FILE));
    db.prepare("UPDATE tokens SET used_at = ? WHERE token_hash = ?").run(
      "2000-01-01T00:00:00.000Z",
      tokenDigest(old),
    );
    db.close();

    const second = await startTestServer(first.dataDir);
    try {
      const db2 = new Database(path.join(first.dataDir, DATABASE_FILE), { readonly: true });
      const digests = db2.prepare("SELECT token_hash FROM tokens").pluck().all();
      db2.close();
      expect(digests).toEqual([tokenDigest(kept)]);
      expect((await second.post("api/userConfig", {}, { token: kept })).status).toBe(200);
    } finally {
      await second.close();
    }
  });
});

describe("failed sign-ins", () => {
  const email = "hudson.ellis@vantle.test";
  const attempt = (password: string, as = email) =>
    server.post("api/auth", { email: as, password });

  it("answers 429 with the wait after 10 failures in 10 minutes, even for the right password", async () => {
    for (let i = 0; i < 10; i++) {
      advance(30 * 1000);
      expect((await attempt(`wrong ${i}`)).status).toBe(401);
    }
    // The first failure was 4.5 minutes ago: it leaves the window in 5.5 minutes.
    const refused = await attempt(DEFAULT_DEMO_PASSWORD);
    expect(refused.status).toBe(429);
    expect(refused.body).toEqual({
      error: "Too many failed sign-ins for this account; try again in 6 minutes",
    });
    expect(refused.headers.get("retry-after")).toBe("330");
    expect((await attempt(DEFAULT_DEMO_PASSWORD, email.toUpperCase())).status).toBe(429);
    // Other accounts are not held up.
    expect((await attempt(DEFAULT_DEMO_PASSWORD, DEFAULT_DEMO_EMAIL)).status).toBe(200);

    advance(330 * 1000);
    expect((await attempt(DEFAULT_DEMO_PASSWORD)).status).toBe(200);
  });

  it("starts counting again after a successful sign-in", async () => {
    for (let i = 0; i < 9; i++) expect((await attempt("wrong")).status).toBe(401);
    expect((await attempt(DEFAULT_DEMO_PASSWORD)).status).toBe(200);
    for (let i = 0; i < 10; i++) expect((await attempt("wrong")).status).toBe(401);
    expect((await attempt("wrong")).status).toBe(429);
    advance(10 * MINUTE);
  });

  it("holds parallel guesses to the limit, and limits unknown emails the same way", async () => {
    const replies = await Promise.all(
      Array.from({ length: 15 }, (_, i) => attempt(`guess ${i}`, "nobody@vantle.test")),
    );
    const statuses = replies.map((reply) => reply.status).sort();
    expect(statuses.filter((s) => s === 401)).toHaveLength(10);
    expect(statuses.filter((s) => s === 429)).toHaveLength(5);
  });
});
