import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { By, type WebDriver } from "selenium-webdriver";

import { generateSeed } from "../../server/src/seed/generate";
import { type App, DEMO_USER, type Display, made, signedInApp, type Stack, startDisplay, startStack } from "./harness";

// A docked record's frame between two users: the demo user locks an order
// from the tools menu and is offered "Unlock"; another user with the order
// open sees the padlock with the demo user's name; closing the demo user's
// pane releases the lock and the padlock goes. Closing with an unsaved edit
// asks first: Cancel keeps the pane, Confirm closes it.
describe("the window frame's lock and close", () => {
  let stack: Stack;
  // The second user's app runs on a display of its own: its own session bus and
  // keyring, so it signs in afresh instead of finding the first user's token.
  let otherDisplay: Display | undefined;
  let first: App | undefined;
  let second: App | undefined;
  let orderId = "";
  const seed = generateSeed({ demoEmail: DEMO_USER.email });
  const demoName = seed.users[0]?.name ?? "";
  const other = seed.users[1];

  beforeAll(async () => {
    if (!other) throw new Error("the seed has no second user");
    stack = await startStack();
    first = await signedInApp(stack);
    otherDisplay = await startDisplay();
    second = await signedInApp(
      { ...stack, display: otherDisplay },
      { user: { email: other.email, password: DEMO_USER.password } },
    );
  });
  afterAll(async () => {
    await first?.close();
    await second?.close();
    await otherDisplay?.close();
    await stack?.close();
  });

  const driverOf = (app: App | undefined): WebDriver => made(app).driver;
  const dock = ".tile-pane.tile-dock[data-side=left]";
  const until = (app: App | undefined, what: string, check: () => Promise<boolean>) =>
    driverOf(app).wait(check, 15000, what);
  // Read through the page, so that what is drawn but not yet faded in counts too.
  const script = <T>(app: App | undefined, code: string, ...args: unknown[]) =>
    driverOf(app).executeScript<T>(code, ...args);
  const menuEntries = (app: App | undefined) =>
    script<string[]>(
      app,
      "return [...document.querySelectorAll(arguments[0])].map((b) => b.textContent.trim())",
      `${dock} .win__menu--up [data-tool-entry]`,
    );
  const padlock = (app: App | undefined) =>
    script<string | null>(app, "return document.querySelector(arguments[0])?.getAttribute('title') ?? null", `${dock} .win__padlock`);
  const toastText = (app: App | undefined) =>
    script<string | null>(app, "return document.querySelector(arguments[0])?.textContent ?? null", `${dock} .tile-pane__toast`);
  const paneCount = async (app: App | undefined) => (await driverOf(app).findElements(By.css(dock))).length;

  async function dockOne(app: App | undefined) {
    await made(app).find("tr[data-id]", 15000);
    await script(app, "localStorage.setItem('os_dock_capacity', '1')");
    await driverOf(app).navigate().refresh();
    await made(app).find("tr[data-id]", 15000);
  }
  async function openOrder(app: App | undefined, id: string) {
    await (await made(app).find(`tr[data-id='${id}'] td:nth-child(2)`, 15000)).click();
    await made(app).find(`${dock}[data-document-id='${id}'] [data-field=order_notes] textarea`, 15000);
  }
  async function openToolsMenu(app: App | undefined) {
    await (await made(app).find(`${dock} [data-footer-menu]`, 15000)).click();
    await made(app).find(`${dock} .win__menu--up`, 5000);
    return menuEntries(app);
  }
  async function closeToolsMenu(app: App | undefined) {
    await (await made(app).find(`${dock} [data-footer-menu]`, 15000)).click();
    await until(app, "the menu closed", async () => (await driverOf(app).findElements(By.css(".win__menu--up"))).length === 0);
  }
  async function closePane(app: App | undefined) {
    await (await made(app).find(`${dock} [aria-label=Close]`, 15000)).click();
  }

  it("locks an order from the tools menu and then offers Unlock", async () => {
    await dockOne(first);
    const ids = await script<string[]>(
      first,
      "return [...document.querySelectorAll('tr[data-id]')].slice(0, 8).map((row) => row.dataset.id)",
    );
    // Some orders carry other people's locks from the start: take the first one nobody holds.
    for (const id of ids) {
      await openOrder(first, id);
      const entries = await openToolsMenu(first);
      expect(entries.slice(0, 4)).toEqual(["Snapshots", "Graph", "Flags", "Share"]);
      if (entries.includes("Lock")) {
        orderId = id;
        break;
      }
      await closeToolsMenu(first);
      await closePane(first);
      await until(first, "the dock empty", async () => (await paneCount(first)) === 0);
    }
    expect(orderId).not.toBe("");
    expect(await padlock(first)).toBeNull();
    await (await made(first).find(`${dock} [data-tool-entry=lock]`)).click();
    await until(first, "Unlock offered", async () => {
      const entries = await openToolsMenu(first);
      if (entries.includes("Unlock")) return true;
      await closeToolsMenu(first);
      return false;
    });
    await closeToolsMenu(first);
    // The holder sees no padlock of their own.
    expect(await padlock(first)).toBeNull();
  });

  it("shows the padlock with the holder's name to another user, who is offered neither Lock nor Unlock", async () => {
    await dockOne(second);
    await openOrder(second, orderId);
    await until(second, "the padlock", async () => (await padlock(second)) === demoName);
    expect(await openToolsMenu(second)).toEqual(["Snapshots", "Graph", "Flags", "Share"]);
    await closeToolsMenu(second);
  });

  it("releases the lock when the holder closes the record's last pane", async () => {
    await closePane(first);
    await until(first, "the pane closed", async () => (await paneCount(first)) === 0);
    await until(second, "the padlock gone", async () => (await padlock(second)) === null);
    const entries = await openToolsMenu(second);
    expect(entries).toContain("Lock");
    await closeToolsMenu(second);
  });

  it("asks before closing with an unsaved edit: Cancel keeps the pane, Confirm closes it", async () => {
    await openOrder(first, orderId);
    await (await made(first).find(`${dock} [data-field=order_notes] textarea`)).sendKeys(" Call first");
    await until(
      first,
      "the edit unsaved",
      async () => (await script<string | null>(first, "return document.querySelector(arguments[0])?.dataset.saveState ?? null", `${dock} .sw-save`)) === "unsaved",
    );
    await closePane(first);
    await until(first, "the question", async () => ((await toastText(first)) ?? "").includes("Close without saving?"));
    await (await driverOf(first).findElement(By.xpath("//*[contains(@class,'tile-pane__toast')]//button[text()='Cancel']"))).click();
    await until(first, "the question gone", async () => (await toastText(first)) === null);
    expect(await paneCount(first)).toBe(1);

    await closePane(first);
    await until(first, "the question again", async () => (await toastText(first)) !== null);
    await (await driverOf(first).findElement(By.xpath("//*[contains(@class,'tile-pane__toast')]//button[text()='Confirm']"))).click();
    await until(first, "the pane closed", async () => (await paneCount(first)) === 0);
  });
});
