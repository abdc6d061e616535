import type { ChildProcess } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import {
  type App,
  type Display,
  dragFilesOntoApp,
  launchApp,
  startDisplay,
  waitFor,
} from "./harness";

const COUNT = 200;

// A sum of the bytes weighted by position, the same in node and in the page.
function checksum(bytes: Uint8Array): number {
  let sum = 0;
  for (let i = 0; i < bytes.length; i++) sum = (sum + bytes[i] * ((i % 251) + 1)) % 1000000007;
  return sum;
}

describe("file bytes through the web process extension", () => {
  let display: Display;
  let app: App;
  let source: ChildProcess | undefined;
  const dir = mkdtempSync(join(tmpdir(), "vantle-bytes-"));
  // Sizes around the extension's chunk (4 MiB) and empty files among small ones.
  const files = Array.from({ length: COUNT }, (_, i) => {
    const size = i === 0 ? 0 : i === 1 ? 4 << 20 : i === 2 ? (4 << 20) + 1 : i === 3 ? (9 << 20) - 7 : (i * 7919) % 65536;
    return { path: join(dir, `f${String(i).padStart(3, "0")}.bin`), bytes: randomBytes(size) };
  });

  beforeAll(async () => {
    for (const f of files) writeFileSync(f.path, f.bytes);
    display = await startDisplay({ windowManager: true });
    app = await launchApp({ display });
  });
  afterAll(async () => {
    source?.kill();
    await app?.close();
    await display?.close();
    rmSync(dir, { recursive: true, force: true });
  });

  it("reads 200 dropped files at once, each whole and its own", async () => {
    // Dropping the files lets the page read them: the page learns their paths.
    await app.driver.executeScript(`
      window.__dropped = false;
      window.addEventListener("vantle:drop-paths", () => { window.__dropped = true; });`);
    source = await dragFilesOntoApp(display, files.map((f) => f.path));
    await waitFor(async () => (await app.driver.executeScript("return window.__dropped")) === true, 8000);

    const answers = (await app.driver.executeAsyncScript(
      `const [paths, done] = arguments;
       function checksum(bytes) {
         let sum = 0;
         for (let i = 0; i < bytes.length; i++) sum = (sum + bytes[i] * ((i % 251) + 1)) % 1000000007;
         return sum;
       }
       Promise.all(paths.map((path) => window.__VANTLE__.invoke("read_file_bytes", { path }).then(
         (bytes) => bytes instanceof Uint8Array ? [bytes.length, checksum(bytes)] : "not bytes",
         (error) => "failed: " + error)))
         .then(done);`,
      files.map((f) => f.path),
    )) as ([number, number] | string)[];
    expect(answers).toEqual(files.map((f) => [f.bytes.length, checksum(f.bytes)]));
  });
});
