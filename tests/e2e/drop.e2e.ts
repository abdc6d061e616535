import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import {
  type App,
  type Display,
  findWindow,
  launchApp,
  sleep,
  startDisplay,
  vantleBinary,
  waitFor,
  waitForWindow,
  xdotool,
} from "./harness";

// A small GTK window that drags the files it is given; built beside the executable.
const dragSource = join(dirname(vantleBinary), "vantle_drag_source");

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
    source = spawn(dragSource, Object.keys(files).map((n) => join(dir, n)), {
      env: { ...process.env, DISPLAY: display.name, NO_AT_BRIDGE: "1" },
      stdio: "ignore",
    });
    const from = await waitForWindow(display, "vantle-drag-source");
    const target = findWindow(display, "Vantle")!;
    const x = (...args: string[]) => xdotool(display, ...args);
    x("windowactivate", "--sync", from.id);
    // Press on the source, pull it out of its dead zone, then carry it over the window.
    const start = { x: from.x + 100, y: from.y + 100 };
    const end = { x: target.x + target.width / 2, y: target.y + target.height / 2 };
    x("mousemove", String(start.x), String(start.y), "mousedown", "1");
    for (let i = 1; i <= 30; i++) {
      const t = i / 30;
      x("mousemove", String(Math.round(start.x + (end.x - start.x) * t)), String(Math.round(start.y + (end.y - start.y) * t)));
      await sleep(30);
    }
    await sleep(300);
    x("mouseup", "1");
    await waitFor(async () => (await app.driver.executeScript("return window.__dropped")) !== null, 8000);
    const dropped = (await app.driver.executeScript("return window.__dropped")) as { name: string; bytes: number[] }[];
    expect(dropped).toEqual(Object.entries(files).map(([name, bytes]) => ({ name, bytes: [...bytes] })));
  });
});

