import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { type App, type Display, launchApp, repoRoot, startDisplay } from "./harness";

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
    const x = (...args: string[]) =>
      execFileSync("xdotool", args, { env: { ...process.env, DISPLAY: display.name } }).toString();
    source = spawn(join(repoRoot, "build/host/vantle_drag_source"), Object.keys(files).map((n) => join(dir, n)), {
      env: { ...process.env, DISPLAY: display.name, NO_AT_BRIDGE: "1" },
      stdio: "ignore",
    });
    await waitFor(() => search(x, "^vantle-drag-source$") !== "");
    const target = geometry(x, largest(x, search(x, "^Vantle$")));
    const from = geometry(x, search(x, "^vantle-drag-source$"));
    x("windowactivate", "--sync", search(x, "^vantle-drag-source$"));
    x("mousemove", String(from.x + 100), String(from.y + 100), "mousedown", "1");
    for (let i = 1; i <= 20; i++) {
      x("mousemove", String(from.x + 100 + i * 5), String(from.y + 100 + i * 5));
      await sleep(20);
    }
    const tx = target.x + target.width / 2;
    const ty = target.y + target.height / 2;
    for (let i = 1; i <= 10; i++) {
      x("mousemove", String(Math.round(from.x + 200 + ((tx - from.x - 200) * i) / 10)), String(Math.round(from.y + 200 + ((ty - from.y - 200) * i) / 10)));
      await sleep(50);
    }
    await sleep(300);
    x("mouseup", "1");
    await waitFor(async () => (await app.driver.executeScript("return window.__dropped")) !== null, 8000);
    const dropped = (await app.driver.executeScript("return window.__dropped")) as { name: string; bytes: number[] }[];
    expect(dropped).toEqual(Object.entries(files).map(([name, bytes]) => ({ name, bytes: [...bytes] })));
  });
});

function search(x: (...a: string[]) => string, name: string): string {
  try {
    return x("search", "--name", name).trim().split("\n")[0];
  } catch {
    return "";
  }
}

function largest(x: (...a: string[]) => string, first: string): string {
  const ids = x("search", "--name", "^Vantle$").trim().split("\n");
  let best = first;
  let bestArea = 0;
  for (const id of ids) {
    const g = geometry(x, id);
    if (g.width * g.height > bestArea) {
      bestArea = g.width * g.height;
      best = id;
    }
  }
  return best;
}

function geometry(x: (...a: string[]) => string, id: string) {
  const shell = x("getwindowgeometry", "--shell", id);
  const value = (key: string) => Number(new RegExp(`^${key}=(-?\\d+)$`, "m").exec(shell)?.[1]);
  return { x: value("X"), y: value("Y"), width: value("WIDTH"), height: value("HEIGHT") };
}

function sleep(ms: number): Promise<void> {
  return new Promise((r) => setTimeout(r, ms));
}

async function waitFor(check: () => boolean | Promise<boolean>, timeoutMs = 5000): Promise<void> {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    if (await check()) return;
    await sleep(100);
  }
  throw new Error("condition not met in time");
}
