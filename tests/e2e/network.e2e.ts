import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { WebDriver } from "selenium-webdriver";

import {
  type App,
  type DemoServer,
  freePort,
  launchApp,
  signedInApp,
  startDemoServer,
  startDisplay,
  type Display,
} from "./harness";

// Two users on one order: the app, and another client calling the demo server
// directly. The other's save of a field the user is editing shows as a
// conflict, and nothing is saved over it until the user has chosen (a save
// refused by the server for the same reason is covered by the workspace's and
// the document's tests); a change the other makes
// while the server restarts reaches the app when its channel is back, and the
// app's next save keeps it.
describe("two clients on one record", () => {
  let display: Display;
  let server: DemoServer;
  let port: number;
  let dataDir: string;
  let app: App;
  let driver: WebDriver;
  let token: string;
  let orderId = "";

  beforeAll(async () => {
    port = await freePort();
    dataDir = mkdtempSync(join(tmpdir(), "vantle-net-"));
    [display, server] = await Promise.all([startDisplay(), startDemoServer({ port, dataDir })]);
    app = await signedInApp({
      display,
      server,
      close: async () => undefined,
    });
    driver = app.driver;
    token = await server.signIn();
  });
  afterAll(async () => {
    await app?.close();
    await server?.close();
    await display?.close();
    rmSync(dataDir, { recursive: true, force: true });
  });

  const find = (css: string) => app.find(css, 15000);
  const waitFor = (what: string, check: () => Promise<boolean>, ms = 15000) => driver.wait(check, ms, what);
  const dock = ".tile-dock[data-side=left]";
  const notes = `${dock} [data-field=order_notes] textarea`;
  // The status select's trigger carries the chosen value.
  const status = `${dock} [data-field=order_status] .sf__trigger`;
  const valueOf = (css: string) =>
    driver.executeScript<string | null>(`return document.querySelector(arguments[0])?.value ?? null`, css);
  const chosenValue = (css: string) =>
    driver.executeScript<string | null>(`return document.querySelector(arguments[0])?.dataset.value ?? null`, css);
  const saveState = () =>
    driver.executeScript<string | null>(
      `return document.querySelector(arguments[0])?.getAttribute("data-unsaved") ?? null`,
      `${dock} .sw-save`,
    );
  const stored = () => server.post("api/crudFetch", { document_id: orderId, entity: "order" }, token);
  /** Saves the stored record with `change`, as the other client. */
  const otherSaves = async (change: Record<string, unknown>) => {
    const current = await stored();
    delete current.box_config;
    const answer = await server.post("api/crudEdit", { document: { ...current, ...change } }, token);
    expect(answer.document).toMatchObject(change);
  };

  it("shows a field the other changed meanwhile, and saves only the user's choice", async () => {
    orderId = (await (await find("tr[data-id]")).getAttribute("data-id")) ?? "";
    await (await find(`tr[data-id='${orderId}'] td:nth-child(2)`)).click();
    const before = ((await stored()).order_notes as string | null | undefined) ?? "";
    await waitFor("the notes", async () => (await valueOf(notes)) === before);
    await (await find(notes)).sendKeys(" Side door");
    await waitFor("the note marked unsaved", async () => (await saveState()) === "true");
    await otherSaves({ order_notes: "Ring twice" });

    // The other's save reaches the app as a push: the field shows the conflict.
    const note = await find(`${dock} [data-conflict-field=order_notes]`);
    expect(await note.getText()).toContain("Changed by someone else meanwhile");
    expect(await note.getText()).toContain("Ring twice");
    expect(await valueOf(notes)).toBe(`${before} Side door`);
    // A save waits for the choice: nothing is written over the other's change.
    await (await find(`${dock} .sw-save`)).click();
    await driver.sleep(500);
    expect((await stored()).order_notes).toBe("Ring twice");

    // The note sits low in the record: brought into the middle of its pane, or
    // the pane's footer would cover the point WebDriver clicks.
    const keepMine = await note.findElement({ xpath: ".//button[text()='Keep mine']" });
    await driver.executeScript(`arguments[0].scrollIntoView({ block: "center" })`, keepMine);
    await keepMine.click();
    await waitFor("no conflict", async () => (await driver.findElements({ css: `${dock} .sw-conflict` })).length === 0);
    await (await find(`${dock} .sw-save`)).click();
    await waitFor("the saved choice", async () => (await stored()).order_notes === `${before} Side door`);
    await waitFor("the saved state", async () => (await saveState()) === "false");
  });

  it("catches up with a change made while the server restarted, and its next save keeps it", async () => {
    const was = (await stored()).order_status as string;
    const next = was === "confirmed" ? "draft" : "confirmed";
    await server.close();
    const offline = await find("[data-testid=connection-note]");
    expect(await offline.getText()).toBe("offline, reconnecting…");

    server = await startDemoServer({ port, dataDir });
    token = await server.signIn();
    await otherSaves({ order_status: next });

    await waitFor("the new status", async () => (await chosenValue(status)) === next, 30000);
    await waitFor(
      "live updates back",
      async () => (await driver.findElements({ css: "[data-testid=connection-note]" })).length === 0,
    );
    expect(await saveState()).toBe("false");

    await (await find(notes)).sendKeys(" Back again");
    await waitFor("the note marked unsaved", async () => (await saveState()) === "true");
    await (await find(`${dock} .sw-save`)).click();
    await waitFor("the saved state", async () => (await saveState()) === "false");
    const saved = await stored();
    expect(saved.order_status).toBe(next);
    expect(saved.order_notes).toMatch(/ Back again$/);
  });

  it("keeps an edit whose save cannot reach the server, and saves it when the server is back", async () => {
    await server.close();
    await find("[data-testid=connection-note]");
    await (await find(notes)).sendKeys(" Offline edit");
    await waitFor("the note marked unsaved", async () => (await saveState()) === "true");
    // A press right after typing, with the server gone, was not delivered to
    // the button in this journey (a press a second later was): the page is
    // given that second before the press.
    await driver.sleep(1500);
    await (await find(`${dock} .sw-save`)).click();
    await waitFor(
      "the unreachable message",
      async () =>
        (await driver.executeScript<string | null>(
          "return document.querySelector('.os-toast--error')?.textContent ?? null",
        )) === "Cannot reach the server: your changes are kept, save again when it is back",
    );
    await waitFor("the save ended", async () => (await saveState()) === "true");
    expect(await valueOf(notes)).toMatch(/ Offline edit$/);

    server = await startDemoServer({ port, dataDir });
    token = await server.signIn();
    await waitFor(
      "live updates back",
      async () => (await driver.findElements({ css: "[data-testid=connection-note]" })).length === 0,
      30000,
    );
    await (await find(`${dock} .sw-save`)).click();
    await waitFor("the saved state", async () => (await saveState()) === "false");
    expect((await stored()).order_notes).toMatch(/ Offline edit$/);
  });

  it("names the address on the sign-in screen when the server cannot be reached", async () => {
    const closed = `http://127.0.0.1:${await freePort()}/`;
    const other = await launchApp({
      display,
      env: { VANTLE_LOCAL_CLIENT_API: closed, VANTLE_INITIAL_ENV: "local" },
    });
    try {
      await (await other.find("input[name=email]")).sendKeys("demo@vantle.test");
      await (await other.find("input[name=password]")).sendKeys("anything");
      await (await other.find("button.auth-btn")).click();
      const message = await other.find(".auth-msg--error", 15000);
      await other.driver.wait(async () => (await message.getText()) !== "", 15000);
      expect(await message.getText()).toBe(`Cannot reach the server at ${closed.replace(/\/$/, "")}`);
    } finally {
      await other.close();
    }
  });
});
