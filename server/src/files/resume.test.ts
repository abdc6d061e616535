import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { startTestServer, type TestServer } from "../testing/harness";
import { readRecordIds } from "../testing/people";

const servers: TestServer[] = [];
let dir: string | undefined;

afterAll(async () => {
  for (const server of servers) await server.close();
  if (dir !== undefined) await rm(dir, { recursive: true, force: true });
});

describe("file processing", () => {
  it("takes up a file a stop cut short at the next start", async () => {
    dir = await mkdtemp(path.join(tmpdir(), "vantle-demo-resume-"));
    const first = await startTestServer(dir, true, { processingDelayMs: 600_000 });
    const token = await first.signIn();
    const [orderId] = readRecordIds(first, "order", 1);
    const form = new FormData();
    form.append("folder_entity", "order");
    form.append("folder_document_id", orderId!);
    form.append("file", new Blob(["plain text"], { type: "text/plain" }), "left.txt");
    const response = await fetch(`${first.url}api/addFile`, {
      method: "POST",
      headers: { Authorization: `Bearer ${token}` },
      body: form,
    });
    expect(response.status).toBe(200);
    const { file_id: id } = (await response.json()) as { file_id: string };
    const status = async (server: TestServer, t: string) =>
      (await server.post("api/crudFetch", { entity: "file", document_id: id }, { token: t })).body
        .file_upload_status;
    expect(await status(first, token)).toBe("Processing");
    await first.close();

    const second = await startTestServer(dir, true, { processingDelayMs: 10 });
    servers.push(second);
    const again = await second.signIn();
    let seen = "";
    for (let i = 0; i < 100 && seen !== "Processed"; i++) {
      seen = await status(second, again);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    expect(seen).toBe("Processed");
  });
});
