// Self-update on the real executable: a build of this version that trusts a
// test key finds the newer signed build in the demo server's update feed,
// installs it (executable and web extension, as a release folder beside its
// own, switched to by one rename of the `vantle` link) and comes back as the
// new version, which then removes the old release.
//
// The set-up makes the feed with scripts/make-update-feed.sh (in
// build/update-feed, or VANTLE_UPDATE_FEED): two extra links of the host
// build, then the archive signed with the `minisign` tool; without that
// command the journey is skipped. Works on a copy of the installed folder in a
// temporary folder.
import { execFileSync, spawnSync } from "node:child_process";
import {
  chmodSync,
  cpSync,
  existsSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  readlinkSync,
  realpathSync,
  rmSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { By, until, type WebElement } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { type App, type DemoServer, type Display, launchApp, repoRoot, startDemoServer, startDisplay, waitFor } from "./harness";

const feedRoot = process.env.VANTLE_UPDATE_FEED ?? join(repoRoot, "build/update-feed");
const extension = "web-extension/libvantle-web-extension.so";
const hasMinisign = spawnSync("sh", ["-c", "command -v minisign"]).status === 0;
if (!hasMinisign) console.warn("update.e2e: skipped, the minisign command is not installed (Debian package minisign)");

// Makes (or brings up to date) the feed; answers the version it offers.
function makeFeed(): string {
  const made = spawnSync(join(repoRoot, "scripts/make-update-feed.sh"), ["--out", feedRoot], { encoding: "utf8" });
  if (made.status !== 0) throw new Error(`make-update-feed.sh failed (${made.status}):\n${made.stdout}\n${made.stderr}`);
  return (JSON.parse(readFileSync(join(feedRoot, "feed/latest.json"), "utf8")) as { version: string }).version;
}

// Processes running a program under `folder`, found through /proc.
function processesOf(folder: string): number[] {
  return readdirSync("/proc")
    .filter((name) => /^\d+$/.test(name))
    .map(Number)
    .filter((pid) => {
      try {
        return readlinkSync(`/proc/${pid}/exe`).startsWith(`${folder}/`);
      } catch {
        return false;
      }
    });
}

describe.skipIf(!hasMinisign)("self-update from the demo feed", () => {
  let display: Display;
  let server: DemoServer;
  let app: App | undefined;
  let folder: string;
  let executable: string;
  let nextVersion: string;

  beforeAll(async () => {
    nextVersion = makeFeed();
    folder = mkdtempSync(join(tmpdir(), "vantle-update-e2e-"));
    executable = join(folder, "vantle");
    // The installed folder as it is: its `vantle` link stays relative.
    cpSync(join(feedRoot, "current"), folder, { recursive: true, verbatimSymlinks: true });
    chmodSync(executable, 0o755);
    const port = Number(readFileSync(join(feedRoot, "port"), "utf8").trim());
    [display, server] = await Promise.all([
      startDisplay(),
      startDemoServer({ port, args: ["--updates", join(feedRoot, "feed")] }),
    ]);
  }, 600000);

  afterAll(async () => {
    await app?.close();
    // The restarted program is no longer the driver's; end it by its id.
    for (const pid of folder ? processesOf(folder) : []) process.kill(pid, "SIGTERM");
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
    expect(check.value).toMatchObject({ currentVersion: "0.1.30", version: nextVersion });
  });

  it("installs the signed build over itself and restarts as the new version", async () => {
    const { driver } = app!;
    const [pid] = processesOf(folder);
    expect(pid).toBeDefined();
    const oldRelease = dirname(realpathSync(executable));
    // The extension the launcher's release carries, as the web view finds it.
    const installedExtension = (): Buffer => readFileSync(join(dirname(realpathSync(executable)), extension));
    // The next release's extension differs (it carries its version), so a kept old one shows.
    const nextExtension = readFileSync(join(feedRoot, "next", extension));
    expect(installedExtension().equals(nextExtension)).toBe(false);
    await (await driver.findElement(By.css("[data-testid=update-button]"))).click();
    const expected = readFileSync(join(feedRoot, "next/vantle"));
    await waitFor(() => readFileSync(executable).equals(expected), 60000);
    // One switch of the link brought both files of the new release.
    expect(readlinkSync(executable)).toBe(`releases/${nextVersion}/vantle`);
    expect(installedExtension().equals(nextExtension)).toBe(true);
    // The same process now runs the new release (exec keeps the id), which
    // removes the old one once it has started.
    await waitFor(() => {
      try {
        return readlinkSync(`/proc/${pid}/exe`) === realpathSync(executable);
      } catch {
        return false;
      }
    }, 20000);
    await waitFor(() => !existsSync(oldRelease), 20000);
    for (const place of [folder, join(folder, "releases")])
      expect(readdirSync(place).filter((f) => f.startsWith(".vantle-update"))).toEqual([]);
    await app?.close();
    app = undefined;
    for (const running of processesOf(folder)) process.kill(running, "SIGTERM");

    // A fresh start of the installed file is the new version, with nothing newer on offer.
    app = await launchApp({ display, binary: executable });
    const version = await app.invoke("plugin:app|version");
    expect(version).toEqual({ ok: true, value: nextVersion });
    expect(await app.invoke("plugin:updater|check")).toEqual({ ok: true, value: null });
    expect(execFileSync("cmp", [executable, join(feedRoot, "next/vantle")]).length).toBe(0);
    expect(
      execFileSync("cmp", [join(dirname(realpathSync(executable)), extension), join(feedRoot, "next", extension)])
        .length,
    ).toBe(0);
  }, 120000);
});
