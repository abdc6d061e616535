// Self-update on the real executable: a build of this version that trusts a
// test key finds the newer signed build in the demo server's update feed,
// installs it over itself and comes back as the new version.
//
// Needs the feed made by scripts/make-update-feed.sh (build/update-feed, or
// VANTLE_UPDATE_FEED); skipped without it. Works on a copy of the executable in
// a temporary folder.
import { execFileSync } from "node:child_process";
import { chmodSync, copyFileSync, cpSync, existsSync, mkdtempSync, readFileSync, readdirSync, readlinkSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By, until, type WebElement } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { type App, type DemoServer, type Display, launchApp, repoRoot, startDemoServer, startDisplay, waitFor } from "./harness";

const feedRoot = process.env.VANTLE_UPDATE_FEED ?? join(repoRoot, "build/update-feed");
const ready = ["current/vantle", "next/vantle", "feed/latest.json", "port"].every((f) => existsSync(join(feedRoot, f)));
const manifest = ready ? (JSON.parse(readFileSync(join(feedRoot, "feed/latest.json"), "utf8")) as { version: string }) : null;

// Processes running `executable`, found through /proc.
function processesOf(executable: string): number[] {
  return readdirSync("/proc")
    .filter((name) => /^\d+$/.test(name))
    .map(Number)
    .filter((pid) => {
      try {
        return readlinkSync(`/proc/${pid}/exe`).startsWith(executable);
      } catch {
        return false;
      }
    });
}

describe.skipIf(!ready)("self-update from the demo feed", () => {
  let display: Display;
  let server: DemoServer;
  let app: App | undefined;
  let folder: string;
  let executable: string;

  beforeAll(async () => {
    folder = mkdtempSync(join(tmpdir(), "vantle-update-e2e-"));
    executable = join(folder, "vantle");
    copyFileSync(join(feedRoot, "current/vantle"), executable);
    chmodSync(executable, 0o755);
    if (existsSync(join(feedRoot, "current/web-extension")))
      cpSync(join(feedRoot, "current/web-extension"), join(folder, "web-extension"), { recursive: true });
    const port = Number(readFileSync(join(feedRoot, "port"), "utf8").trim());
    [display, server] = await Promise.all([
      startDisplay(),
      startDemoServer({ port, args: ["--updates", join(feedRoot, "feed")] }),
    ]);
  }, 120000);

  afterAll(async () => {
    await app?.close();
    // The restarted program is no longer the driver's; end it by its id.
    for (const pid of folder ? processesOf(executable) : []) process.kill(pid, "SIGTERM");
    await server?.close();
    await display?.close();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  it("offers the newer version on the sign-in screen", async () => {
    app = await launchApp({ display, binary: executable });
    const { driver } = app;
    const find = (css: string): Promise<WebElement> => driver.wait(until.elementLocated(By.css(css)), 15000);
    await driver.wait(async () => (await (await find(".os-tag")).getText()) === "v0.1.30", 10000);
    expect(await (await find("[data-testid=update-button]")).getText()).toBe("update available");
    const check = await app.invoke("plugin:updater|check");
    expect(check.ok).toBe(true);
    expect(check.value).toMatchObject({ currentVersion: "0.1.30", version: manifest?.version });
  });

  it("installs the signed build over itself and restarts as the new version", async () => {
    const { driver } = app!;
    const [pid] = processesOf(executable);
    expect(pid).toBeDefined();
    await (await driver.findElement(By.css("[data-testid=update-button]"))).click();
    const expected = readFileSync(join(feedRoot, "next/vantle"));
    await waitFor(() => readFileSync(executable).equals(expected), 60000);
    // The same process now runs the new file (exec keeps the id).
    await waitFor(() => {
      try {
        return readlinkSync(`/proc/${pid}/exe`) === executable;
      } catch {
        return false;
      }
    }, 20000);
    expect(readdirSync(folder).filter((f) => f.startsWith(".vantle-update"))).toEqual([]);
    await app?.close();
    app = undefined;
    for (const running of processesOf(executable)) process.kill(running, "SIGTERM");

    // A fresh start of the installed file is the new version, with nothing newer on offer.
    app = await launchApp({ display, binary: executable });
    const version = await app.invoke("plugin:app|version");
    expect(version).toEqual({ ok: true, value: manifest?.version });
    expect(await app.invoke("plugin:updater|check")).toEqual({ ok: true, value: null });
    expect(execFileSync("cmp", [executable, join(feedRoot, "next/vantle")]).length).toBe(0);
  }, 120000);
});
