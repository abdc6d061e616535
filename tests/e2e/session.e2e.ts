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
  const waitText = (css: string, expected: RegExp) =>
    driver.wait(async () => expected.test(await textOf(css)), 15000, `${css} never matched ${expected}`);

  async function post(path: string, body: unknown, token?: string): Promise<Record<string, unknown>> {
    const response = await fetch(server.url + path, {
      method: "POST",
      headers: { "Content-Type": "application/json", ...(token ? { Authorization: `Bearer ${token}` } : {}) },
      body: JSON.stringify(body),
    });
    return (await response.json()) as Record<string, unknown>;
  }

  it("loads the menu and the default lookup, and connects the realtime channel", async () => {
    for (const [name, value] of [["email", EMAIL], ["password", PASSWORD]]) {
      await (await find(`input[name=${name}]`)).sendKeys(value);
    }
    await (await find("button.auth-btn")).click();
    await waitText("[data-testid=lookup]", /^Orders: 25 rows, page 1 of 5$/);
    await waitText("[data-testid=connection]", /^Realtime: connected/);
  });

  it("switches lookup from the menu", async () => {
    const menu = await find("[data-testid=menu]");
    await (await menu.findElement(By.xpath(".//button[text()='Locations']"))).click();
    await waitText("[data-testid=lookup]", /^Locations: 25 rows, page 1 of 3$/);
  });

  it("shows the flag count pushed after another client flags a record", async () => {
    const token = (await post("api/auth", { email: EMAIL, password: PASSWORD })).accessToken as string;
    const lookup = await post("api/getLookup", { lookup: { lookup_section: "Sales", lookup_entity: "company" } }, token);
    const hits = (lookup.results as { hits: { _id: string; document_flagged?: boolean }[] }).hits;
    const unflagged = hits.find((hit) => hit.document_flagged !== true);
    expect(unflagged).toBeDefined();
    const before = Number(/Flags (\d+)/.exec(await textOf("[data-testid=counters]"))?.[1]);
    await post("api/crudEdit", { document: { _id: unflagged?._id, document_flagged: true } }, token);
    await waitText("[data-testid=counters]", new RegExp(`Flags ${before + 1}$`));
  });
});
