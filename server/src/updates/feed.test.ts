import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { serveUpdateFeed } from "./feed";

let dir: string;
let server: Server;
let base: string;

beforeAll(async () => {
  dir = mkdtempSync(path.join(tmpdir(), "vantle-feed-"));
  writeFileSync(
    path.join(dir, "latest.json"),
    JSON.stringify({
      version: "0.1.31",
      notes: "n",
      pub_date: "2026-12-01T00:00:00Z",
      platforms: {
        "linux-x86_64": { url: "vantle-0.1.31-linux-x86_64", signature: "c2ln" },
        "darwin-aarch64": { url: "https://elsewhere.test/a", signature: "c2ln" },
      },
    }),
  );
  writeFileSync(path.join(dir, "vantle-0.1.31-linux-x86_64"), Buffer.alloc(3000, 7));
  writeFileSync(path.join(dir, ".hidden"), "secret");
  server = createServer((req, res) => {
    if (!serveUpdateFeed(dir, () => base, req, res)) res.writeHead(418).end();
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}/`;
});

afterAll(async () => {
  await new Promise((done) => server.close(done));
  rmSync(dir, { recursive: true, force: true });
});

describe("update feed", () => {
  it("serves the manifest with archive addresses made absolute", async () => {
    const answer = await fetch(`${base}vantle-updates/latest.json`);
    expect(answer.status).toBe(200);
    const manifest = (await answer.json()) as { platforms: Record<string, { url: string }> };
    expect(manifest.platforms["linux-x86_64"]?.url).toBe(
      `${base}vantle-updates/vantle-0.1.31-linux-x86_64`,
    );
    expect(manifest.platforms["darwin-aarch64"]?.url).toBe("https://elsewhere.test/a");
  });

  it("serves an archive with its length", async () => {
    const answer = await fetch(`${base}vantle-updates/vantle-0.1.31-linux-x86_64`);
    expect(answer.headers.get("content-length")).toBe("3000");
    expect((await answer.arrayBuffer()).byteLength).toBe(3000);
  });

  it.each(["vantle-updates/.hidden", "vantle-updates/..%2Flatest.json", "vantle-updates/missing"])(
    "answers 404 for %s",
    async (requestPath) => {
      expect((await fetch(`${base}${requestPath}`)).status).toBe(404);
    },
  );

  it("leaves other paths to the API", async () => {
    expect((await fetch(`${base}api/auth`)).status).toBe(418);
  });
});
