import { type ChildProcess, spawn } from "node:child_process";
import { mkdtempSync, rmSync, truncateSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { answerFileDialog, findWindow, signedInJourney, sleep, vantleBinary, waitForWindow, xdotool } from "./harness";

// Files attached to a record: one chosen in the file dialog of the files
// tool, two dragged in from the desktop onto the docked record. The footer
// reads "uploading" while the requests run; the cards follow the server's
// processing from `Processing` to `Processed`; a processed file opens as a
// read-only record of its own; a file the server refuses is named in an
// error toast.
describe("attaching files to a record", () => {
  const journey = signedInJourney({ windowManager: true });
  const { find, waitFor } = journey;
  const dir = mkdtempSync(join(tmpdir(), "vantle-files-"));
  const picked = join(dir, "picked-notes.txt");
  const dropped = ["dropped-one.txt", "dropped-two.bin"].map((name) => join(dir, name));
  let source: ChildProcess | undefined;

  const DOCK = ".tile-pane.tile-dock[data-side=left]";
  const PANEL = `${DOCK} .win__drawer-panel[data-tool="files"]`;
  const FILE_WINDOW = "[data-testid=floating-window][data-kind=file]";
  const x = (...args: string[]) => xdotool(journey.stack.display, ...args);
  const script = <T>(body: string, ...args: unknown[]) => journey.driver.executeScript<T>(body, ...args);
  const press = async (css: string) => {
    await script("arguments[0].scrollIntoView({ block: 'center' }); arguments[0].click()", await find(css));
  };
  /** The status of each card by file name. */
  const cards = () =>
    script<Record<string, string>>(
      `const out = {};
       for (const card of document.querySelectorAll(arguments[0] + " .files-card")) {
         out[card.querySelector(".files-card__name").textContent] = card.dataset.status;
       }
       return out;`,
      PANEL,
    );
  const statusOf = async (name: string) => (await cards())[name];
  const seen = () => script<{ buttons: string[]; statuses: string[]; toasts: string[] }>("return window.__filesSeen");

  let pageOrigin = { x: 0, y: 0 };
  const onScreen = async (css: string) => {
    const box = await script<{ x: number; y: number; w: number; h: number }>(
      `const r = document.querySelector(arguments[0]).getBoundingClientRect();
       return { x: r.left, y: r.top, w: r.width, h: r.height };`,
      css,
    );
    return { x: Math.round(pageOrigin.x + box.x + box.w / 2), y: Math.round(pageOrigin.y + box.y + box.h / 3) };
  };
  async function glide(start: { x: number; y: number }, end: { x: number; y: number }) {
    for (let i = 1; i <= 20; i++) {
      const t = i / 20;
      x("mousemove", String(Math.round(start.x + (end.x - start.x) * t)), String(Math.round(start.y + (end.y - start.y) * t)));
      await sleep(30);
    }
  }

  beforeAll(async () => {
    writeFileSync(picked, "picked in the dialog\n");
    writeFileSync(dropped[0] ?? "", "first dropped file\n");
    writeFileSync(dropped[1] ?? "", Buffer.from([0, 159, 255, 7, 1, 2, 3]));
    await (await find("tr[data-id] td:nth-child(2)")).click();
    await find(`${DOCK} .sw-section-slot`);
    // Everything the files button and the cards show, also between two looks.
    await script(`window.__filesSeen = { buttons: [], statuses: [], toasts: [] };
      new MutationObserver(() => {
        const seen = window.__filesSeen;
        const button = document.querySelector(arguments[0] + " [data-tool-button=files]");
        const text = button ? button.textContent : "";
        if (seen.buttons[seen.buttons.length - 1] !== text) seen.buttons.push(text);
        for (const toast of document.querySelectorAll(".os-toast")) {
          if (!seen.toasts.includes(toast.textContent)) seen.toasts.push(toast.textContent);
        }
        for (const card of document.querySelectorAll(".files-card")) {
          const entry = card.querySelector(".files-card__name").textContent + ":" + card.dataset.status;
          if (!seen.statuses.includes(entry)) seen.statuses.push(entry);
        }
      }).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });`, DOCK);
  });
  afterAll(() => {
    source?.kill();
    rmSync(dir, { recursive: true, force: true });
  });

  it("attaches a file chosen with ADD FILE and follows its processing", async () => {
    await press(`${DOCK} button[data-tool-button="files"]`);
    await find(PANEL);
    await press(`${PANEL} [data-files-add]`);
    await answerFileDialog(journey.stack.display, picked);
    await waitFor("the picked file processed", async () => (await statusOf("picked-notes.txt")) === "Processed");
    const { buttons, statuses } = await seen();
    expect(buttons).toContain("uploading");
    expect(buttons.at(-1)).toBe("files");
    expect(statuses.indexOf("picked-notes.txt:Processing")).toBeGreaterThanOrEqual(0);
    expect(statuses.indexOf("picked-notes.txt:Processing")).toBeLessThan(statuses.indexOf("picked-notes.txt:Processed"));
    const card = `${PANEL} .files-card[data-status="Processed"] .files-card__body`;
    expect(await script("return document.querySelector(arguments[0]).textContent", card)).toContain("Today");
  });

  it("uploads two files dropped from the desktop onto the docked record", async () => {
    await script("window.__filesSeen.buttons = []");
    source = spawn(join(dirname(vantleBinary), "vantle_drag_source"), dropped, {
      env: { ...process.env, DISPLAY: journey.stack.display.name, NO_AT_BRIDGE: "1" },
      stdio: "ignore",
    });
    const sourceWindow = await waitForWindow(journey.stack.display, "vantle-drag-source");
    const from = { x: sourceWindow.x + 100, y: sourceWindow.y + 100 };
    // The page's origin on the screen, from where a pointer move lands.
    const app = findWindow(journey.stack.display, "Vantle");
    if (!app) throw new Error("no app window");
    await script(`window.__pointer = null;
      window.addEventListener("mousemove", (e) => { window.__pointer = { x: e.clientX, y: e.clientY }; });`);
    const probe = { x: app.x + app.width - 300, y: app.y + app.height - 200 };
    x("mousemove", String(probe.x), String(probe.y));
    await waitFor("the pointer seen", async () => (await script("return window.__pointer")) !== null);
    const pointer = await script<{ x: number; y: number }>("return window.__pointer");
    pageOrigin = { x: probe.x - pointer.x, y: probe.y - pointer.y };

    const pane = await onScreen(DOCK);
    x("windowactivate", "--sync", sourceWindow.id);
    x("mousemove", String(from.x), String(from.y), "mousedown", "1");
    await glide(from, pane);
    await waitFor("the pane marked", async () =>
      script<boolean>("return document.querySelector(arguments[0]).hasAttribute('data-drop-hover')", DOCK),
    );
    x("mouseup", "1");

    await waitFor("both dropped files listed", async () => {
      const now = await cards();
      return "dropped-one.txt" in now && "dropped-two.bin" in now;
    });
    await waitFor("both dropped files processed", async () => {
      const now = await cards();
      return now["dropped-one.txt"] === "Processed" && now["dropped-two.bin"] === "Processed";
    });
    const { buttons, statuses } = await seen();
    expect(buttons).toContain("uploading");
    expect(buttons.at(-1)).toBe("files");
    for (const name of ["dropped-one.txt", "dropped-two.bin"]) {
      expect(statuses).toContain(`${name}:Processing`);
    }
    expect(await script("return document.querySelector('[data-drop-hover]')")).toBeNull();
    source.kill();
  });

  it("opens a processed file as a read-only record", async () => {
    await press(`${PANEL} .files-card[data-status="Processed"] .files-card__name`);
    const name = await script<string>(
      `const card = document.querySelector(arguments[0] + ' .files-card[data-status="Processed"]');
       return card.querySelector(".files-card__name").textContent;`,
      PANEL,
    );
    await find(`${FILE_WINDOW} .sw-section-slot`);
    await waitFor("the file's fields", async () => {
      const text = await script<string>("return document.querySelector(arguments[0]).textContent", FILE_WINDOW);
      return text.includes("Processed") || (await fieldValues()).includes("Processed");
    });
    const values = await fieldValues();
    expect(values).toContain(name);
    expect(values).toContain("Processed");
    expect(await script("return document.querySelector(arguments[0] + ' [data-save-state]')", FILE_WINDOW)).toBeNull();
    expect(await script("return document.querySelector(arguments[0] + ' [data-tool-button=files]')", FILE_WINDOW)).toBeNull();
    // Nothing the file's window asks for fails.
    await sleep(500);
    expect((await seen()).toasts).toEqual([]);
  });

  it("names a file the server refused in an error toast", async () => {
    // Past the server's limit of 100 MB, without taking the disk space.
    const big = join(dir, "too-big.bin");
    writeFileSync(big, "");
    truncateSync(big, 101 * 1024 * 1024);
    await press(`${PANEL} [data-files-add]`);
    // The dialog takes the keys only once it has the focus.
    const dialog = await waitForWindow(journey.stack.display, "Select files to upload");
    x("windowactivate", "--sync", dialog.id);
    await answerFileDialog(journey.stack.display, big);
    const text = "1 file not uploaded: too-big.bin (File too large: the limit is 100 MB)";
    await waitFor("the error toast", async () => (await seen()).toasts.includes(text));
    expect(await script("return document.querySelector('.os-toast').className")).toContain("os-toast--error");
    await waitFor("the count back to none", async () =>
      script<boolean>("return document.querySelector(arguments[0]).textContent === 'files'", `${DOCK} [data-tool-button=files]`),
    );
    expect(await cards()).not.toHaveProperty("too-big.bin");
  });

  /** The values the file's window shows in its fields. */
  const fieldValues = () =>
    script<string[]>(
      `return Array.from(document.querySelectorAll(arguments[0] + " [data-field]")).map((field) => {
         const input = field.querySelector("input, textarea");
         return input ? input.value : field.textContent;
       });`,
      FILE_WINDOW,
    );
});
