import { type ChildProcess, spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { findWindow, signedInJourney, sleep, vantleBinary, waitForWindow, xdotool } from "./harness";

// Files dragged in from the desktop (a real drag from another window, by
// xdotool): the page learns the dropped paths and where they landed, and
// nothing reads them unless a window that takes files is under the pointer.
// A drop on no document window leaves the page as it was; while the drag is
// over a document window, that pane is marked, until the drag leaves.
describe("files dragged in from the desktop", () => {
  const journey = signedInJourney({ windowManager: true });
  const { find, waitFor } = journey;
  const dir = mkdtempSync(join(tmpdir(), "vantle-drop-"));
  const paths = ["a.txt", "b.bin"].map((name) => join(dir, name));
  let source: ChildProcess | undefined;
  let from = { x: 0, y: 0 };
  const dock = ".tile-dock[data-side=left]";

  const x = (...args: string[]) => xdotool(journey.stack.display, ...args);
  const script = <T>(body: string, ...args: unknown[]) => journey.driver.executeScript<T>(body, ...args);
  /** Where a point of the page (its viewport) is on the screen. */
  let pageOrigin = { x: 0, y: 0 };
  const onScreen = async (css: string) => {
    const box = await script<{ x: number; y: number; w: number; h: number }>(
      `const r = document.querySelector(arguments[0]).getBoundingClientRect();
       return { x: r.left, y: r.top, w: r.width, h: r.height };`,
      css,
    );
    return { x: Math.round(pageOrigin.x + box.x + box.w / 2), y: Math.round(pageOrigin.y + box.y + box.h / 2) };
  };
  /** Moves the pressed pointer to the point in small steps, as a hand would. */
  async function glide(start: { x: number; y: number }, end: { x: number; y: number }) {
    for (let i = 1; i <= 20; i++) {
      const t = i / 20;
      x("mousemove", String(Math.round(start.x + (end.x - start.x) * t)), String(Math.round(start.y + (end.y - start.y) * t)));
      await sleep(30);
    }
  }
  const marked = () =>
    script<string[]>(
      `return Array.from(document.querySelectorAll("[data-drop-hover]")).map((e) => e.className);`,
    );

  beforeAll(async () => {
    writeFileSync(paths[0] ?? "", "first file\n");
    writeFileSync(paths[1] ?? "", Buffer.from([0, 159, 255, 7]));
    await (await find("tr[data-id] td:nth-child(2)")).click();
    await find(`${dock} .sw-section-slot`);

    source = spawn(join(dirname(vantleBinary), "vantle_drag_source"), paths, {
      env: { ...process.env, DISPLAY: journey.stack.display.name, NO_AT_BRIDGE: "1" },
      stdio: "ignore",
    });
    const sourceWindow = await waitForWindow(journey.stack.display, "vantle-drag-source");
    from = { x: sourceWindow.x + 100, y: sourceWindow.y + 100 };

    // The page's origin on the screen, from where a pointer move lands.
    const app = findWindow(journey.stack.display, "Vantle");
    if (!app) throw new Error("no app window");
    await script(`window.__seen = null;
      window.addEventListener("mousemove", (e) => { window.__seen = { x: e.clientX, y: e.clientY }; });`);
    const probe = { x: app.x + app.width - 300, y: app.y + app.height - 200 };
    x("mousemove", String(probe.x), String(probe.y));
    await waitFor("the pointer seen", async () => (await script("return window.__seen")) !== null);
    const seen = await script<{ x: number; y: number }>("return window.__seen");
    pageOrigin = { x: probe.x - seen.x, y: probe.y - seen.y };

    await script(`window.__paths = [];
      window.__fileDrops = 0;
      window.addEventListener("vantle:drop-paths", (e) => window.__paths.push(e.detail));
      window.addEventListener("drop", (e) => { if (e.dataTransfer && e.dataTransfer.files.length > 0) window.__fileDrops++; });`);
  });
  afterAll(() => {
    source?.kill();
    rmSync(dir, { recursive: true, force: true });
  });

  it("marks the document window under the drag until the drag leaves the page", async () => {
    const pane = await onScreen(dock);
    x("windowactivate", "--sync", (findWindow(journey.stack.display, "vantle-drag-source") ?? { id: "" }).id);
    x("mousemove", String(from.x), String(from.y), "mousedown", "1");
    await glide(from, pane);
    await waitFor("the pane marked", async () => (await marked()).some((name) => name.includes("tile-dock")));
    expect(await script(`return document.querySelector(arguments[0]).getAttribute("data-drop-hover")`, dock)).toBe(
      "true",
    );
    // Back onto the source window, outside the page: the mark goes.
    await glide(pane, from);
    await waitFor("no pane marked", async () => (await marked()).length === 0);
    x("mouseup", "1");
    await sleep(500);
    expect(await script("return window.__paths.length")).toBe(0);
  });

  it("drops outside any document window without reading a file or changing the page", async () => {
    const before = await script<{ href: string; dock: string | null }>(
      `return { href: location.href, dock: document.querySelector(arguments[0])?.getAttribute("data-document-id") ?? null };`,
      dock,
    );
    const lookup = await onScreen("[data-testid=lookup-view]");
    x("windowactivate", "--sync", (findWindow(journey.stack.display, "vantle-drag-source") ?? { id: "" }).id);
    x("mousemove", String(from.x), String(from.y), "mousedown", "1");
    await glide(from, lookup);
    await sleep(300);
    x("mouseup", "1");

    // The bridge names the paths and the point; nobody takes them.
    await waitFor("the dropped paths", async () => (await script<number>("return window.__paths.length")) === 1);
    const [dropped] = await script<{ paths: string[]; x: number; y: number }[]>("return window.__paths");
    expect(dropped?.paths).toEqual(paths);
    expect(Math.abs((dropped?.x ?? 0) - (lookup.x - pageOrigin.x))).toBeLessThanOrEqual(2);
    expect(Math.abs((dropped?.y ?? 0) - (lookup.y - pageOrigin.y))).toBeLessThanOrEqual(2);
    await sleep(500);
    expect(await script("return window.__fileDrops")).toBe(0);
    expect(await marked()).toEqual([]);
    const after = await script<{ href: string; dock: string | null }>(
      `return { href: location.href, dock: document.querySelector(arguments[0])?.getAttribute("data-document-id") ?? null };`,
      dock,
    );
    expect(after).toEqual(before);
    await find(`${dock} .sw-section-slot`);
  });
});
