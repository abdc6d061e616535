import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { By } from "selenium-webdriver";

import { type App, DEMO_USER, type DemoServer, type Display, made, signedInApp, startDemoServer, startDisplay } from "./harness";

// Links, flags and the bottom bar's counter lists across clients: the demo
// user shares an order with a colleague, whose "S-" counter rises and falls
// again once they open the link from their list; a flag muted in one client
// turns to "muted" in another client of the same user; each counter list
// opens a record. Each app runs on a display (and keyring) of its own
// against one server; at most two run at once.
describe("sharing, flags and counter lists", () => {
  const COLLEAGUE = { email: "evelyn.underwood@vantle.test", password: DEMO_USER.password };
  let server: DemoServer;
  let displays: Display[] = [];
  let demo: App | undefined;
  let other: App | undefined;
  let demoToken = "";
  let colleagueToken = "";
  let orderId = "";

  const stack = (display: Display) => ({ display, server, close: async () => undefined });

  beforeAll(async () => {
    let first: Display, second: Display;
    [server, first, second] = await Promise.all([startDemoServer(), startDisplay(), startDisplay()]);
    displays = [first, second];
    demo = await signedInApp(stack(first));
    other = await signedInApp(stack(second), { user: COLLEAGUE });
    demoToken = await server.signIn();
    const answer = await server.post("api/auth", COLLEAGUE);
    colleagueToken = String(answer.accessToken);
  });
  afterAll(async () => {
    await demo?.close();
    await other?.close();
    await server?.close();
    for (const display of displays) await display.close();
  });

  const wait = (app: App | undefined, what: string, check: () => Promise<boolean>) =>
    made(app).driver.wait(check, 20000, what);
  const all = (app: App | undefined, css: string) => made(app).driver.findElements(By.css(css));
  // The floating layer's elements count as out of view for WebDriver's clicks.
  const press = async (app: App | undefined, css: string) => {
    await made(app).driver.executeScript("arguments[0].click()", await made(app).find(css, 20000));
  };
  const textOf = async (app: App | undefined, css: string) =>
    made(app).driver.executeScript<string | null>(
      "const found = document.querySelector(arguments[0]); return found ? found.textContent : null",
      css,
    );
  const shown = (app: App | undefined, css: string) =>
    wait(app, `${css} faded in`, async () => {
      const found = (await all(app, css))[0];
      if (!found) return false;
      const opacity = await made(app).driver.executeScript<string>(
        "return getComputedStyle(arguments[0]).opacity",
        found,
      );
      return opacity === "1";
    });
  const counterText = (app: App | undefined, list: string) => textOf(app, `[data-counter="${list}"]`);
  const pane = (id: string) => `.tile-pane[data-document-id='${id}']`;

  /** Opens a counter's list and chooses the row `css` names; resolves to the record id it opened. */
  async function openFromList(app: App | undefined, list: string, row: string): Promise<string> {
    await press(app, `[data-counter="${list}"]`);
    await made(app).find(`[data-counter-list="${list}"] ${row}`, 20000);
    const id = (await (await made(app).find(`[data-counter-list="${list}"] ${row}`)).getAttribute("data-document-id")) ?? "";
    await press(app, `[data-counter-list="${list}"] ${row}`);
    await wait(app, "the list closed", async () => (await all(app, "[data-counter-list]")).length === 0);
    await made(app).find(`${pane(id)} .sw-section-slot`, 20000);
    return id;
  }

  it("shares an order with a colleague, whose S- counter rises and falls once they open it", async () => {
    const linkCount = async () => {
      const config = await server.post("api/userConfig", {}, colleagueToken);
      return Number(config.linkCount ?? 0);
    };
    const before = await linkCount();

    const row = await made(demo).find("tr[data-id]", 20000);
    orderId = (await row.getAttribute("data-id")) ?? "";
    await (await made(demo).find(`tr[data-id='${orderId}'] td:nth-child(2)`)).click();
    const dock = pane(orderId);
    await made(demo).find(`${dock} .sw-section-slot`, 20000);

    await press(demo, `${dock} button[data-footer-menu]`);
    await press(demo, `.win__menu button[data-tool-entry="links"]`);
    const panel = `${dock} .win__drawer-panel[data-tool="links"]`;
    await shown(demo, panel);
    await wait(demo, "the history loaded", async () => (await textOf(demo, `${panel} .tool-empty`)) !== "Loading…");
    const send = `${panel} .share-tool__send`;
    expect(await (await made(demo).find(send)).getAttribute("disabled")).not.toBeNull();

    await (await made(demo).find(`${panel} input[aria-label="Share with"]`)).sendKeys("Underwood");
    const option = ".ac__dropdown li";
    await wait(demo, "the colleague offered", async () =>
      ((await textOf(demo, option)) ?? "").includes("Evelyn Underwood"),
    );
    await press(demo, option);
    await wait(demo, "the colleague picked", async () =>
      ((await textOf(demo, `${panel} .sw-chips`)) ?? "").includes("Evelyn Underwood"),
    );
    await (await made(demo).find(`${panel} .share-tool__message`)).sendKeys("Please check the dates");
    await press(demo, send);
    await wait(demo, "the share in the history", async () =>
      ((await textOf(demo, `${panel} .share-tool__history tbody`)) ?? "").includes("Evelyn Underwood"),
    );
    expect(await textOf(demo, `${panel} .sw-chips`)).toBeNull();

    await wait(other, "the S- counter risen", async () => (await counterText(other, "links")) === `S-${before + 1}`);
    const links = await server.post("api/linksFetch", {}, colleagueToken);
    const link = (links.hits as { _id: string; link_document_id: string }[])[0];
    expect(link?.link_document_id).toBe(orderId);
    expect(await openFromList(other, "links", `[data-counter-row="${link?._id ?? ""}"]`)).toBe(orderId);
    const after = before === 0 ? null : `S-${before}`;
    await wait(other, "the S- counter fallen", async () => (await counterText(other, "links")) === after);
    expect(await linkCount()).toBe(before);
  });

  it("mutes a flag in one client and shows it muted in another client of the same user", async () => {
    await made(other).close();
    other = undefined;
    const third = await startDisplay();
    displays.push(third);
    other = await signedInApp(stack(third));

    const flags = await server.post("api/flagsFetch", {}, demoToken);
    const flag = (flags.hits as { _id: string; flag_muted_at: unknown; flag_document_id: string }[]).find(
      (hit) => hit.flag_muted_at === null && hit.flag_document_id !== orderId,
    );
    if (!flag) throw new Error("no unmuted flag in the seeded data");
    const row = `[data-counter-row="${flag._id}"]`;
    for (const app of [demo, other]) {
      expect(await openFromList(app, "flags", row)).toBe(flag.flag_document_id);
      await press(app, `${pane(flag.flag_document_id)} button[data-tool-button="flags"]`);
      await shown(app, `${pane(flag.flag_document_id)} .win__drawer-panel[data-tool="flags"]`);
    }
    const mute = `${pane(flag.flag_document_id)} [data-flag-id="${flag._id}"] [data-flag-mute]`;
    await wait(other, "the flag listed unmuted", async () => (await textOf(other, mute)) === "mute");
    await press(demo, mute);
    await wait(other, "the flag muted in the other client", async () => (await textOf(other, mute)) === "muted");
    await wait(demo, "the flag muted where it was pressed", async () => (await textOf(demo, mute)) === "muted");
  });

  it.each(["links", "reminders", "flags"])("opens a record from the %s list", async (list) => {
    await wait(demo, `the ${list} counter`, async () => (await counterText(demo, list)) !== null);
    const id = await openFromList(demo, list, "[data-counter-row]");
    expect(id).not.toBe("");
  });
});
