import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { By, until, type WebDriver, type WebElement } from "selenium-webdriver";

import { type App, type DemoServer, type Display, launchApp, startDemoServer, startDisplay } from "./harness";

const EMAIL = "demo@vantle.test";
const PASSWORD = "vantle-demo";

// The signed-in tree in the real web view: the session configuration loads
// the user's menu and first lookup, and the realtime channel connects and
// delivers pushed counters.
describe("a signed-in session against the demo server", () => {
  let display: Display;
  let server: DemoServer;
  let app: App;
  let driver: WebDriver;

  beforeAll(async () => {
    [display, server] = await Promise.all([startDisplay(), startDemoServer()]);
    app = await launchApp({ display, env: { VANTLE_LOCAL_CLIENT_API: server.url, VANTLE_INITIAL_ENV: "local" } });
    driver = app.driver;
  });
  afterAll(async () => {
    await app?.close();
    await server?.close();
    await display?.close();
  });

  const find = (css: string): Promise<WebElement> => driver.wait(until.elementLocated(By.css(css)), 10000);
  const textOf = async (css: string) => (await find(css)).getText();

  async function post(path: string, body: unknown, token?: string): Promise<Record<string, unknown>> {
    const response = await fetch(server.url + path, {
      method: "POST",
      headers: { "Content-Type": "application/json", ...(token ? { Authorization: `Bearer ${token}` } : {}) },
      body: JSON.stringify(body),
    });
    return (await response.json()) as Record<string, unknown>;
  }

  // The menu button shows the current lookup's title; the hover menu lists the user's sections.
  const menuTitle = () => textOf(".os-menu__button");
  const flagCount = async () => {
    const counters = await driver.findElements(By.css("[data-testid=counter-flags]"));
    return counters.length === 0 ? 0 : Number(/^F-(\d+)$/.exec(await counters[0].getText())?.[1]);
  };

  it("loads the menu and the default lookup", async () => {
    for (const [name, value] of [["email", EMAIL], ["password", PASSWORD]]) {
      await (await find(`input[name=${name}]`)).sendKeys(value);
    }
    await (await find("button.auth-btn")).click();
    await driver.wait(async () => (await menuTitle()) === "Orders", 15000, "the default lookup never showed");
  });

  it("switches lookup from the menu", async () => {
    await driver.actions().move({ origin: await find(".os-menu__button") }).perform();
    const panel = await find(".os-menu__panel");
    await (await panel.findElement(By.xpath(".//button[text()='Locations']"))).click();
    await driver.wait(async () => (await menuTitle()) === "Locations", 15000, "the lookup never switched");
  });

  it("shows the flag count pushed over the realtime channel after another client flags a record", async () => {
    const token = (await post("api/auth", { email: EMAIL, password: PASSWORD })).accessToken as string;
    const lookup = await post("api/getLookup", { lookup: { lookup_section: "Sales", lookup_entity: "company" } }, token);
    const hits = (lookup.results as { hits: { _id: string; document_flagged?: boolean }[] }).hits;
    const unflagged = hits.find((hit) => hit.document_flagged !== true);
    expect(unflagged).toBeDefined();
    const before = await flagCount();
    await post("api/crudEdit", { document: { _id: unflagged?._id, document_flagged: true } }, token);
    await driver.wait(async () => (await flagCount()) === before + 1, 15000, "the pushed flag count never showed");
  });
});
