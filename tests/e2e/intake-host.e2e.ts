import type { ChildProcess } from "node:child_process";
import { createHash, randomBytes } from "node:crypto";
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { dragFilesOntoApp, findWindow, signedInJourney, sleep, waitForWindow, xdotool } from "./harness";

const MIB = 1024 * 1024;

/** Whether an executable started on the data folder still runs. */
function running(dataDir: string): boolean {
  return readdirSync("/proc").some((name) => {
    if (!/^\d+$/.test(name)) return false;
    try {
      const args = readFileSync(`/proc/${name}/cmdline`, "utf8").split("\0");
      return args.includes("--automation") && args[args.indexOf("--data-dir") + 1] === dataDir;
    } catch {
      return false; // ended meanwhile
    }
  });
}
const LEAVE_TITLE = "Leave Vantle?";

// The intake in the host: files dropped from the desktop onto the modeling
// view upload from disk part by part (read through the host one range at a
// time) and arrive whole; a second batch dropped while one uploads waits its
// turn with its rows shown. Closing the window while a file uploads asks
// "Leave Vantle?" (the Close control, Alt+F4 through the window manager);
// "Stay" keeps the window and the upload, "Leave" closes.
describe("dropped files in the intake, and leaving while they upload", () => {
  const journey = signedInJourney({ windowManager: true });
  const { find, waitFor } = journey;
  const dir = mkdtempSync(join(tmpdir(), "vantle-intake-host-"));
  const hashes = new Map<string, string>();
  const sizes = new Map<string, number>();
  const sources: ChildProcess[] = [];

  const display = () => journey.stack.display;
  const x = (...args: string[]) => xdotool(display(), ...args);
  const script = <T>(body: string, ...args: unknown[]) => journey.driver.executeScript<T>(body, ...args);

  function makeFile(name: string, size: number): string {
    const path = join(dir, name);
    const bytes = randomBytes(size);
    writeFileSync(path, bytes);
    hashes.set(name, createHash("sha256").update(bytes).digest("hex"));
    sizes.set(name, size);
    return path;
  }

  async function drop(paths: string[]) {
    const source = await dragFilesOntoApp(display(), paths);
    sources.push(source);
    // The source has done its part once the page has the drop.
    await sleep(500);
    source.kill();
  }

  interface Row {
    name: string;
    status: string;
  }
  const rows = () =>
    script<Row[]>(
      `return Array.from(document.querySelectorAll("[data-testid=intake-row]")).map((row) => ({
         name: row.querySelector(".intake-row__name").textContent, status: row.dataset.status }));`,
    );
  const statusOf = async (name: string) => (await rows()).find((row) => row.name === name)?.status;
  const SERVER_DONE = ["Uploaded", "Processing", "Ready"];

  async function serverFiles() {
    const answer = await journey.stack.server.post("api/intakeFetch", {}, journey.token);
    return (answer.files ?? []) as {
      intake_name: string;
      intake_size: number;
      intake_sha256?: string;
      intake_status: string;
      intake_parts?: number;
    }[];
  }

  async function expectStoredWhole(name: string) {
    const stored = (await serverFiles()).find((file) => file.intake_name === name);
    expect(stored, name).toBeDefined();
    expect(stored?.intake_size).toBe(sizes.get(name));
    expect(stored?.intake_sha256).toBe(hashes.get(name));
  }

  const questionShown = () => findWindow(display(), LEAVE_TITLE) !== null;

  /** Waits for the question and sends it `keys` (Escape: Stay; Return: the default, Stay; Tab Return: Leave). */
  async function answerQuestion(...keys: string[]) {
    const question = await waitForWindow(display(), LEAVE_TITLE);
    x("windowactivate", "--sync", question.id);
    // Real key presses to the focused question (a sent event would be ignored).
    for (const key of keys) {
      x("key", key);
      await sleep(150);
    }
  }

  async function waitUploading(name: string) {
    await waitFor(`${name} uploading`, async () => (await statusOf(name)) === "uploading");
  }

  beforeAll(async () => {
    // The demo user is the administrator: administration mode, the Modeling route.
    await (await find("[data-testid=logo]")).click();
    const overlay = await find("[data-testid=settings]");
    await waitFor("the settings drawn", async () => (await overlay.getCssValue("opacity")) === "1");
    await (await find("[data-testid=settings-mode-admin]")).click();
    await find("[data-testid=signed-in][data-mode=admin]");
    const menu = await find(".os-menu__button");
    await journey.driver.actions().move({ x: 600, y: 400 }).move({ origin: menu }).perform();
    await (await (await find(".os-menu__panel")).findElement(By.xpath(".//button[text()='Modeling']"))).click();
    await find("[data-testid=admin-view] [data-testid=modeling-view]");
  });

  afterAll(() => {
    for (const source of sources) source.kill();
    rmSync(dir, { recursive: true, force: true });
  });

  it("uploads a dropped 70 MiB file and a second batch dropped meanwhile, all arriving whole", async () => {
    const big = makeFile("big.bin", 70 * MIB);
    const second = [makeFile("second.bin", 3 * MIB + 17), makeFile("third.bin", 5000)];

    await drop([big]);
    await waitUploading("big.bin");
    await drop(second);
    const names = ["big.bin", "second.bin", "third.bin"];
    // From the second drop on, every row of both batches shows until all are the server's.
    await waitFor("the second batch's rows", async () => (await rows()).length >= 3);
    // The second batch waits its turn. Read in this order, a first file still
    // uploading means the second was waiting when it was read (on a quick
    // server the first may be done by now).
    const secondNow = await statusOf("second.bin");
    if ((await statusOf("big.bin")) === "uploading") expect(secondNow).toBe("waiting");
    const deadline = Date.now() + 45000;
    for (;;) {
      const seen = await rows();
      for (const name of names) expect(seen.map((row) => row.name), name).toContain(name);
      if (names.every((name) => SERVER_DONE.includes(seen.find((row) => row.name === name)?.status ?? ""))) break;
      expect(Date.now()).toBeLessThan(deadline);
      await sleep(200);
    }
    // Each once: the queue rows made way for the server's.
    await waitFor("one row a file", async () => (await rows()).filter((row) => names.includes(row.name)).length === 3);
    for (const name of names) await expectStoredWhole(name);
    const stored = await serverFiles();
    expect(stored.find((file) => file.intake_name === "big.bin")?.intake_parts).toBe(5);
  }, 120000);

  it("asks before the Close control or Alt+F4 closes while a file uploads; Stay keeps the upload", async () => {
    const path = makeFile("stay.bin", 300 * MIB);
    await drop([path]);
    await waitUploading("stay.bin");

    // The Close control: the question; Escape is "Stay".
    const close = await find("[data-testid=win-close]");
    await close.click().catch(() => undefined);
    await answerQuestion("Escape");
    await waitFor("the question gone", async () => !questionShown());

    // The window manager's close (Alt+F4); Return takes the default, "Stay".
    const vantle = findWindow(display(), "Vantle");
    expect(vantle).not.toBeNull();
    x("windowactivate", "--sync", vantle?.id ?? "");
    x("key", "alt+F4");
    await answerQuestion("Return");
    await waitFor("the question gone", async () => !questionShown());

    expect(findWindow(display(), "Vantle")).not.toBeNull();
    await journey.driver.wait(
      async () => SERVER_DONE.includes((await statusOf("stay.bin")) ?? ""),
      90000,
      "stay.bin uploaded",
    );
    await expectStoredWhole("stay.bin");
  }, 180000);

  it("closes the application when the question is answered Leave", async () => {
    const path = makeFile("leave.bin", 300 * MIB);
    await drop([path]);
    await waitUploading("leave.bin");
    const vantle = findWindow(display(), "Vantle");
    x("windowactivate", "--sync", vantle?.id ?? "");
    x("key", "alt+F4");
    // Focus starts on "Stay"; the next button is "Leave".
    await answerQuestion("Tab", "Return");
    const until = Date.now() + 15000;
    while (running(journey.app.dataDir) && Date.now() < until) await sleep(200);
    expect(running(journey.app.dataDir)).toBe(false);
    expect(findWindow(display(), "Vantle")).toBeNull();
    const stopped = (await serverFiles()).find((file) => file.intake_name === "leave.bin");
    expect(stopped?.intake_status).not.toBe("Uploaded");
  }, 60000);
});
