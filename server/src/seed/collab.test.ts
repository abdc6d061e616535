import Database from "better-sqlite3";
import { existsSync } from "node:fs";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { DATABASE_FILE } from "../db/database";
import { FILES_DIR } from "../files/service";
import { startTestServer, type TestServer } from "../testing/harness";

let server: TestServer;
let token: string;

beforeAll(async () => {
  server = await startTestServer();
  token = await server.signIn();
});

afterAll(async () => {
  await server?.close();
});

describe("the seeded links, tasks, flags and files", () => {
  it("give the demo user unseen links from two colleagues and opened shares of their own", async () => {
    const config = (await server.post("api/userConfig", {}, { token })).body;
    const received = (await server.post("api/linksFetch", {}, { token })).body.hits as any[];
    const unseen = received.filter((l) => l.link_seen_date === null);
    expect(config.linkCount).toBe(unseen.length);
    expect(new Set(unseen.map((l) => l.created_by.user_full_name)).size).toBeGreaterThanOrEqual(2);
    const sent = received[0]
      ? (
          await server.post(
            "api/linkFetch",
            { document_id: received[0].link_document_id },
            {
              token,
            },
          )
        ).body.link_docs
      : [];
    expect(sent.length).toBeGreaterThan(0);
  });

  it("give the demo user at least three tasks due today, and some undated", async () => {
    const config = (await server.post("api/userConfig", {}, { token })).body;
    expect(config.reminderCount).toBeGreaterThanOrEqual(3);
    const mine = (await server.post("api/remindersFetchAll", {}, { token })).body.hits as any[];
    expect(mine.some((t) => t.reminder_due_date === null)).toBe(true);
    const dated = mine.filter((t) => t.reminder_due_date !== null);
    const record = (
      await server.post(
        "api/crudFetch",
        { entity: dated[0].reminder_entity, document_id: dated[0].reminder_document_id },
        { token },
      )
    ).body;
    expect(record.document_next_reminder_date).toEqual(expect.any(String));
  });

  it("flag every flagged record, some muted by the demo user", async () => {
    const hits = (await server.post("api/flagsFetch", {}, { token })).body.hits as any[];
    const config = (await server.post("api/userConfig", {}, { token })).body;
    expect(new Set(hits.map((h) => h.flag_document_id)).size).toBe(config.flagCount);
    expect(hits.some((h) => h.flag_muted_at !== null)).toBe(true);
    expect(hits.some((h) => h.flag_muted_at === null)).toBe(true);
  });

  it("attach files stored under the data directory, one of them failed", () => {
    const db = new Database(path.join(server.dataDir, DATABASE_FILE), { readonly: true });
    try {
      const files = db.prepare("SELECT id, status, pages, width FROM files").all() as any[];
      expect(files.length).toBeGreaterThanOrEqual(13);
      expect(files.filter((f) => f.status === "Failed")).toHaveLength(1);
      expect(files.some((f) => f.pages === 3)).toBe(true);
      for (const file of files) {
        expect(existsSync(path.join(server.dataDir, FILES_DIR, file.id))).toBe(true);
      }
    } finally {
      db.close();
    }
  });
});
