import type { ChildProcess } from "node:child_process";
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

describe("files dropped from the desktop", () => {
  let display: Display;
  let app: App;
  let source: ChildProcess | undefined;
  const dir = mkdtempSync(join(tmpdir(), "vantle-drop-"));
  const files = { "a.txt": Buffer.from("first file\n"), "b.bin": Buffer.from([0, 159, 255, 7]) };

  beforeAll(async () => {
    for (const [name, bytes] of Object.entries(files)) writeFileSync(join(dir, name), bytes);
    display = await startDisplay({ windowManager: true });
    app = await launchApp({ display });
  });
  afterAll(async () => {
    source?.kill();
    await app?.close();
    await display?.close();
    rmSync(dir, { recursive: true, force: true });
  });

  it("reach the page as a drop event whose dataTransfer holds the files", async () => {
    await app.driver.executeScript(`
      window.__dropped = null;
      document.addEventListener("dragover", (e) => e.preventDefault());
      document.addEventListener("drop", async (e) => {
        e.preventDefault();
        const list = [];
        for (const f of e.dataTransfer.files) list.push({ name: f.name, bytes: Array.from(new Uint8Array(await f.arrayBuffer())) });
        window.__dropped = list;
      });`);
    source = await dragFilesOntoApp(display, Object.keys(files).map((n) => join(dir, n)));
    await waitFor(async () => (await app.driver.executeScript("return window.__dropped")) !== null, 8000);
    const dropped = (await app.driver.executeScript("return window.__dropped")) as { name: string; bytes: number[] }[];
    expect(dropped).toEqual(Object.entries(files).map(([name, bytes]) => ({ name, bytes: [...bytes] })));
  });
});

