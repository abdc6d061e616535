import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { By, Key, type WebDriver } from "selenium-webdriver";

import { type App, signedInApp, type Stack, startStack } from "./harness";

// The top-bar search in the real web view against the demo server: typing a
// name and clicking a hit opens the record; Ctrl+K and a query starting with
// ">" runs a command (opening a lookup); Ctrl+K, a name and the arrow keys
// open a record without the mouse.
describe("the top-bar search", () => {
  let stack: Stack;
  let app: App;
  let driver: WebDriver;
  let companies: { id: string; title: string }[] = [];

  beforeAll(async () => {
    stack = await startStack();
    app = await signedInApp(stack);
    driver = app.driver;
    const token = await stack.server.signIn();
    const answer = await stack.server.post("api/searchMaster", { q: "*", entity: "company" }, token);
    companies = (answer.hits as { id: string; document_title: string }[]).map((hit) => ({
      id: hit.id,
      title: hit.document_title,
    }));
    // Records open floating, where their titles can be read.
    await driver.executeScript(`localStorage.setItem("os_dock_capacity", "0")`);
    await driver.navigate().refresh();
    await app.find("[data-testid=signed-in]", 15000);
  });
  afterAll(async () => {
    await app?.close();
    await stack?.close();
  });

  const find = (css: string) => app.find(css, 15000);
  const all = (css: string) => driver.findElements(By.css(css));
  const waitFor = (what: string, check: () => Promise<boolean>) => driver.wait(check, 15000, what);
  // The text as the page holds it (WebDriver's visible-text rules skip the floating layer's text).
  const floatTitles = () =>
    driver.executeScript<string[]>(
      `return [...document.querySelectorAll("[data-testid=floating-window] .win__title")].map((t) => t.textContent.trim())`,
    );
  const searchFocused = () =>
    driver.executeScript<boolean>(`return document.activeElement?.classList.contains("super-srch-input") === true`);
  const searchValue = async () => (await find(".super-srch-input")).getAttribute("value");
  const ctrlK = () => driver.actions().keyDown(Key.CONTROL).sendKeys("k").keyUp(Key.CONTROL).perform();
  const typeKeys = (...keys: string[]) => driver.actions().sendKeys(...keys).perform();
  const company = (index: number) => {
    const found = companies[index];
    if (!found) throw new Error(`no company ${String(index)} in the demo data`);
    return found;
  };

  it("opens a hit clicked in the results of a typed name, then clears and leaves the field", async () => {
    const { title } = company(0);
    await (await find(".super-srch-input")).sendKeys(title);
    const row = await driver.wait(async () => {
      for (const candidate of await all(".super-srch-results .srch-result")) {
        const text = await candidate.getAttribute("textContent");
        if (text?.includes(title) && text.includes("Companies")) return candidate;
      }
      return null;
    }, 15000, "a hit for the typed company");
    expect(await (await find(".super-srch-bar")).getRect()).toMatchObject({ width: 300 });
    await row!.click();
    await waitFor("the company's window", async () => (await floatTitles()).some((t) => t.includes(title)));
    expect(await searchValue()).toBe("");
    expect(await all(".super-srch-results")).toHaveLength(0);
    expect(await searchFocused()).toBe(false);
  });

  it("runs a command from the keyboard: Ctrl+K, '>' and a lookup's name, Enter", async () => {
    await ctrlK();
    expect(await searchFocused()).toBe(true);
    await typeKeys(">compan");
    await waitFor("the command listed", async () =>
      (await all(".super-srch-results .srch-result--command")).length > 0,
    );
    await typeKeys(Key.ENTER);
    await waitFor("the Companies lookup", async () => (await (await find(".os-menu__button")).getText()) === "Companies");

    await ctrlK();
    await typeKeys(">orders");
    const first = await find(".super-srch-results .srch-result--command");
    expect(await first.getAttribute("textContent")).toBe("Open Orders");
    await typeKeys(Key.ENTER);
    await waitFor("the Orders lookup", async () => (await (await find(".os-menu__button")).getText()) === "Orders");
    expect(await searchValue()).toBe("");
  });

  it("opens a company from the keyboard: Ctrl+K, its name, arrow down to it, Enter", async () => {
    const target = company(1);
    const token = await stack.server.signIn();
    const answer = await stack.server.post("api/searchMaster", { q: target.title }, token);
    const place = (answer.hits as { id: string }[]).findIndex((hit) => hit.id === target.id);
    expect(place).toBeGreaterThanOrEqual(0);

    // "/" from outside a text field focuses the search too; Ctrl+K from inside one.
    await driver.executeScript(`document.activeElement?.blur()`);
    await typeKeys("/");
    expect(await searchFocused()).toBe(true);
    // From a text field (the lookup's page box) only Ctrl+K does.
    await (await find(".lk-pager__input")).click();
    await typeKeys("/");
    expect(await searchFocused()).toBe(false);
    await ctrlK();
    expect(await searchFocused()).toBe(true);
    await typeKeys(target.title);
    await waitFor("the hits", async () => (await all(".super-srch-results .srch-result")).length > place);
    await typeKeys(...Array<string>(place + 1).fill(Key.ARROW_DOWN));
    const active = await find(".super-srch-results .srch-result.is-active");
    expect(await active.getAttribute("textContent")).toContain(target.title);
    await typeKeys(Key.ENTER);
    await waitFor("the company's window", async () => (await floatTitles()).some((t) => t.includes(target.title)));
    expect(await searchValue()).toBe("");
  });
});
