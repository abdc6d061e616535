import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { By, type WebDriver } from "selenium-webdriver";

import { type App, signedInApp, type Stack, startStack } from "./harness";

// The signed-in tree in the real web view: the session configuration loads
// the user's menu and first lookup, and the realtime channel connects and
// delivers pushed counters.
describe("a signed-in session against the demo server", () => {
  let stack: Stack;
  let app: App;
  let driver: WebDriver;

  beforeAll(async () => {
    stack = await startStack();
    app = await signedInApp(stack);
    driver = app.driver;
  });
  afterAll(async () => {
    await app?.close();
    await stack?.close();
  });

  const find = (css: string) => app.find(css);
  const textOf = async (css: string) => (await find(css)).getText();

  // The menu button shows the current lookup's title; the hover menu lists the user's sections.
  const menuTitle = () => textOf(".os-menu__button");
  const flagCount = async () => {
    const counters = await driver.findElements(By.css("[data-testid=counter-flags]"));
    return counters.length === 0 ? 0 : Number(/^F-(\d+)$/.exec(await counters[0].getText())?.[1]);
  };

  it("loads the menu and the default lookup", async () => {
    await driver.wait(async () => (await menuTitle()) === "Orders", 15000, "the default lookup never showed");
  });

  it("switches lookup from the menu", async () => {
    await driver.actions().move({ origin: await find(".os-menu__button") }).perform();
    const panel = await find(".os-menu__panel");
    await (await panel.findElement(By.xpath(".//button[text()='Locations']"))).click();
    await driver.wait(async () => (await menuTitle()) === "Locations", 15000, "the lookup never switched");
  });

  it("shows the flag count pushed over the realtime channel after another client flags a record", async () => {
    const { server } = stack;
    const token = await server.signIn();
    const lookup = await server.post("api/getLookup", { lookup: { lookup_section: "Sales", lookup_entity: "company" } }, token);
    const hits = (lookup.results as { hits: { _id: string; document_flagged?: boolean }[] }).hits;
    const unflagged = hits.find((hit) => hit.document_flagged !== true);
    expect(unflagged).toBeDefined();
    const before = await flagCount();
    await server.post("api/crudEdit", { document: { _id: unflagged?._id, document_flagged: true } }, token);
    await driver.wait(async () => (await flagCount()) === before + 1, 15000, "the pushed flag count never showed");
  });
});
