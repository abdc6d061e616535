import Database from "better-sqlite3";
import { request } from "node:http";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { DATABASE_FILE } from "./db/database";
import { DEFAULT_DEMO_EMAIL, DEFAULT_DEMO_PASSWORD } from "./settings";
import { startTestServer, type TestServer } from "./testing/harness";

let server: TestServer;

beforeAll(async () => {
  server = await startTestServer();
});

afterAll(async () => {
  await server?.close();
});

describe("sign-in", () => {
  it("answers a random access token of at least 128 bits for the demo credentials", async () => {
    const first = await server.post("api/auth", {
      email: DEFAULT_DEMO_EMAIL,
      password: DEFAULT_DEMO_PASSWORD,
    });
    const second = await server.post("api/auth", {
      email: DEFAULT_DEMO_EMAIL.toUpperCase(),
      password: DEFAULT_DEMO_PASSWORD,
    });

    expect(first.status).toBe(200);
    expect(second.status).toBe(200);
    const token: string = first.body.accessToken;
    expect(token).toMatch(/^[A-Za-z0-9_-]+$/);
    expect(Buffer.from(token, "base64url").length).toBeGreaterThanOrEqual(16);
    expect(second.body.accessToken).not.toBe(token);
  });

  it.each([
    [
      "a wrong password",
      { email: DEFAULT_DEMO_EMAIL, password: "wrong" },
      401,
      "Invalid email or password",
    ],
    [
      "an unknown email",
      { email: "nobody@vantle.test", password: DEFAULT_DEMO_PASSWORD },
      401,
      "Invalid email or password",
    ],
    ["no email", { password: DEFAULT_DEMO_PASSWORD }, 400, "Missing field: email"],
    [
      "an empty password",
      { email: DEFAULT_DEMO_EMAIL, password: "" },
      400,
      "Missing field: password",
    ],
    [
      "an email that is not text",
      { email: 42, password: "x" },
      400,
      "Field email must be a string",
    ],
  ])("refuses %s", async (_case, body, status, error) => {
    const reply = await server.post("api/auth", body);
    expect(reply.status).toBe(status);
    expect(reply.body).toEqual({ error });
  });

  it("keeps tokens and passwords only as hashes", async () => {
    const token = await server.signIn();
    const db = new Database(path.join(server.dataDir, DATABASE_FILE), { readonly: true });
    try {
      const tokens = db.prepare("SELECT token_hash FROM tokens").pluck().all() as string[];
      const hashes = db.prepare("SELECT password_hash FROM users").pluck().all() as string[];
      expect(tokens).not.toContain(token);
      expect(tokens.every((hash) => /^[0-9a-f]{64}$/.test(hash))).toBe(true);
      expect(hashes.length).toBeGreaterThan(1);
      expect(
        hashes.every((hash) => hash.startsWith("scrypt$") && !hash.includes(DEFAULT_DEMO_PASSWORD)),
      ).toBe(true);
      expect(new Set(hashes).size).toBe(hashes.length);
    } finally {
      db.close();
    }
  });
});

describe("access tokens", () => {
  it.each([
    ["no Authorization header", {}],
    ["another scheme", { Authorization: "Basic ZGVtbzpkZW1v" }],
    ["an unknown token", { Authorization: "Bearer not-a-token-we-issued" }],
    ["an empty bearer token", { Authorization: "Bearer " }],
  ])("refuses an api/ call with %s", async (_case, headers) => {
    for (const apiPath of ["api/userConfig", "api/logout", "api/noSuchPath"]) {
      const reply = await server.post(apiPath, {}, { headers });
      expect(reply.status, apiPath).toBe(401);
      expect(typeof reply.body.error, apiPath).toBe("string");
    }
  });

  it("lets a signed-in user read their configuration", async () => {
    const token = await server.signIn();
    const reply = await server.post("api/userConfig", {}, { token });
    expect(reply.status).toBe(200);
    expect(reply.body.user).toMatchObject({
      email: DEFAULT_DEMO_EMAIL,
      role: "admin",
      name: "Demo User",
    });
    expect(reply.body.currentUserId).toBe(reply.body.user.id);
  });

  it("revokes only the caller's token on logout", async () => {
    const leaving = await server.signIn();
    const staying = await server.signIn();

    expect((await server.post("api/logout", {}, { token: leaving })).status).toBe(200);

    expect((await server.post("api/userConfig", {}, { token: leaving })).status).toBe(401);
    expect((await server.post("api/logout", {}, { token: leaving })).status).toBe(401);
    expect((await server.post("api/userConfig", {}, { token: staying })).status).toBe(200);
  });
});

describe("CORS", () => {
  const requested = {
    "Access-Control-Request-Method": "POST",
    "Access-Control-Request-Headers": "authorization, content-type, x-request-os",
  };

  it.each(["vantle://app", "http://localhost:1422", "http://127.0.0.1:1422"])(
    "allows %s on the preflight and on the answers",
    async (origin) => {
      const preflight = await server.post("api/auth", undefined, {
        method: "OPTIONS",
        headers: { Origin: origin, ...requested },
      });
      expect(preflight.status).toBe(204);
      expect(preflight.headers.get("access-control-allow-origin")).toBe(origin);
      expect(preflight.headers.get("access-control-allow-headers")).toBe(
        "Authorization, Content-Type, X-Request-OS, X-Socket-Id",
      );
      expect(preflight.headers.get("access-control-allow-methods")).toBe("POST, OPTIONS");

      const signedIn = await server.post(
        "api/auth",
        { email: DEFAULT_DEMO_EMAIL, password: DEFAULT_DEMO_PASSWORD },
        { headers: { Origin: origin, "X-Request-OS": "vantle" } },
      );
      const refused = await server.post("api/userConfig", {}, { headers: { Origin: origin } });
      for (const reply of [signedIn, refused]) {
        expect(reply.headers.get("access-control-allow-origin")).toBe(origin);
        expect(reply.headers.get("access-control-allow-headers")).toContain("X-Request-OS");
      }
      expect(refused.status).toBe(401);
    },
  );

  it("gives other origins no CORS headers", async () => {
    const preflight = await server.post("api/auth", undefined, {
      method: "OPTIONS",
      headers: { Origin: "https://elsewhere.example", ...requested },
    });
    expect(preflight.headers.get("access-control-allow-origin")).toBeNull();
  });
});

describe("bad input", () => {
  let token: string;
  beforeAll(async () => {
    token = await server.signIn();
  });

  it.each([
    ["malformed JSON", "api/auth", { raw: '{"email": ' }, 400, /^Malformed JSON/],
    ["a JSON array", "api/auth", { raw: "[1, 2]" }, 400, /must be a JSON object/],
    [
      "an unknown api/ path",
      "api/noSuchPath",
      { withToken: true },
      404,
      /Unknown API path: api\/noSuchPath/,
    ],
    ["a path outside api/", "elsewhere", {}, 404, /Not found/],
    ["a GET of an API path", "api/userConfig", { method: "GET", withToken: true }, 405, /POST/],
    [
      "a body over 1 MiB",
      "api/auth",
      { raw: `{"email": "${"a".repeat(1_100_000)}"}` },
      413,
      /larger than/,
    ],
  ])("answers %s with a JSON error", async (_case, apiPath, options, status, error) => {
    const { withToken, ...rest } = options as {
      withToken?: boolean;
      raw?: string;
      method?: string;
    };
    const reply = await server.post(apiPath, {}, { ...rest, ...(withToken ? { token } : {}) });
    expect(reply.status).toBe(status);
    expect(reply.body.error).toMatch(error);
  });

  describe("a 100 MB body", () => {
    const size = 100 * 1024 * 1024;
    const chunk = Buffer.alloc(1024 * 1024, 0x61);

    it("sent as a stream is answered 413 with a JSON error, then the connection closes", async () => {
      let sent = 0;
      const body = new ReadableStream<Uint8Array>({
        pull(controller) {
          controller.enqueue(chunk);
          sent += chunk.length;
          if (sent >= size) controller.close();
        },
      });
      const reply = await fetch(`${server.url}api/auth`, {
        method: "POST",
        body,
        duplex: "half",
      } as RequestInit);
      expect(reply.status).toBe(413);
      expect(reply.headers.get("connection")).toBe("close");
      expect(await reply.json()).toEqual({ error: "Request body is larger than 1048576 bytes" });
    });

    it("declared by its length is answered 413 before it is sent", async () => {
      const answer = await new Promise<{ status?: number; text: string }>((resolve, reject) => {
        const req = request(`${server.url}api/userConfig`, {
          method: "POST",
          headers: { "Content-Length": String(size), Authorization: `Bearer ${token}` },
        });
        req.on("response", (res) => {
          let text = "";
          res.on("data", (data: Buffer) => (text += data.toString()));
          res.on("end", () => resolve({ status: res.statusCode, text }));
        });
        req.on("error", reject);
        // Only the headers go out; the answer must not wait for the body.
        req.flushHeaders();
      });
      expect(answer.status).toBe(413);
      expect(JSON.parse(answer.text)).toEqual({
        error: "Request body is larger than 1048576 bytes",
      });
    });
  });

  it("keeps serving after bad requests", async () => {
    await server.post("api/auth", {}, { raw: "{{{" });
    expect((await server.post("api/userConfig", {}, { token })).status).toBe(200);
  });
});

describe("restart", () => {
  it("keeps data and tokens in the data directory and does not seed twice", async () => {
    const first = await startTestServer(undefined, true);
    const token = await first.signIn();
    const count = () => {
      const db = new Database(path.join(first.dataDir, DATABASE_FILE), { readonly: true });
      try {
        return db.prepare("SELECT COUNT(*) FROM records").pluck().get() as number;
      } finally {
        db.close();
      }
    };
    const records = count();
    await first.close();

    const second = await startTestServer(first.dataDir);
    try {
      expect((await second.post("api/userConfig", {}, { token })).status).toBe(200);
      expect(count()).toBe(records);
    } finally {
      await second.close();
    }
  });
});
