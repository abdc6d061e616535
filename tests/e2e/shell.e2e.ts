import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { By, type WebDriver } from "selenium-webdriver";

import { type App, findWindow, signedInApp, type Stack, startStack, waitFor, xdotool } from "./harness";

// The application shell in the real web view: the settings overlay's look
// (kept across a reload), the dock columns, the administration mode and the
// window controls through the host.
describe("the application shell", () => {
  let stack: Stack;
  let app: App;
  let driver: WebDriver;

  beforeAll(async () => {
    stack = await startStack({ windowManager: true });
    app = await signedInApp(stack);
    driver = app.driver;
  });
  afterAll(async () => {
    await app?.close();
    await stack?.close();
  });

  const find = (css: string) => app.find(css);
  const click = async (css: string) => (await find(css)).click();
  const textOf = async (css: string) => (await find(css)).getText();
  const storage = (key: string) => driver.executeScript<string | null>(`return localStorage.getItem(arguments[0])`, key);
  const absent = async (css: string) => (await driver.findElements(By.css(css))).length === 0;
  const rootStyle = () =>
    driver.executeScript<{ theme: string | null; fontSize: string }>(
      `const root = document.documentElement;
       return { theme: root.getAttribute("data-theme"), fontSize: root.style.getPropertyValue("--font-size") };`,
    );

  // Moves the pointer off and onto the element, so it enters it even when a
  // control at the same place was hovered before.
  async function hover(css: string): Promise<void> {
    const element = await find(css);
    await driver.actions().move({ x: 600, y: 400 }).move({ origin: element }).perform();
  }

  // The overlay fades in; WebDriver reads no text from it, and a click lands
  // on nothing in it, until it is drawn opaque.
  async function openSettings(): Promise<void> {
    await click("[data-testid=logo]");
    const overlay = await find("[data-testid=settings]");
    await driver.wait(async () => (await overlay.getCssValue("opacity")) === "1", 5000, "settings never drawn");
  }

  async function closeSettings(): Promise<void> {
    await (await find("[data-testid=settings]")).findElement(By.xpath(".//button[contains(., 'Back')]")).click();
    await driver.wait(async () => absent("[data-testid=settings]"), 5000);
  }

  it("opens the operations shell with the environment tag and the menu's title", async () => {
    await find("[data-testid=signed-in][data-mode=operations]");
    expect(await textOf("[data-testid=env-tag]")).toBe("local");
    await driver.wait(async () => (await textOf(".os-menu__button")) === "Orders", 15000);
  });

  it("chooses a lookup from the hover menu", async () => {
    await hover(".os-menu__button");
    const panel = await find(".os-menu__panel");
    // (WebKit's driver reads no text from the inverted entry; its content is what counts.)
    expect(await (await panel.findElement(By.css(".is-active"))).getAttribute("textContent")).toBe("Orders");
    await (await panel.findElement(By.xpath(".//button[text()='Locations']"))).click();
    await driver.wait(async () => (await textOf(".os-menu__button")) === "Locations", 15000);
    expect(await absent(".os-menu__panel")).toBe(true);
  });

  it("switches the theme and font size, and keeps both after a reload", async () => {
    await openSettings();
    const fontRow = await find("[data-testid=settings-font-size]");
    expect(await fontRow.getText()).toContain("Normal");
    await click("[data-testid=settings-theme]");
    await fontRow.click();
    expect(await fontRow.getText()).toContain("Small");
    expect(await rootStyle()).toEqual({ theme: "dark", fontSize: "10px" });
    expect([await storage("theme"), await storage("fontSize")]).toEqual(["dark", "10px"]);

    await driver.navigate().refresh();
    await find("[data-testid=signed-in]");
    expect(await rootStyle()).toEqual({ theme: "dark", fontSize: "10px" });
    const logo = await (await find("[data-testid=logo] img")).getAttribute("src");
    expect(logo).toContain("logo_box_dark");
    await openSettings();
    expect(await textOf("[data-testid=settings-font-size]")).toContain("Small");

    await click("[data-testid=settings-theme]");
    await click("[data-testid=settings-font-size]");
    await click("[data-testid=settings-font-size]");
    expect(await rootStyle()).toEqual({ theme: null, fontSize: "11px" });
    expect([await storage("theme"), await storage("fontSize")]).toEqual(["light", "11px"]);
    await closeSettings();
  });

  it("changes the dock capacity from the Columns row", async () => {
    await openSettings();
    const row = await find("[data-testid=settings-columns]");
    const labels = ["1 Column", "2 Columns", "3 Columns"];
    // Nothing stored means 1 (two columns).
    const capacity = Number((await storage("os_dock_capacity")) ?? 1);
    expect(await row.getText()).toContain(labels[capacity]);
    for (const step of [1, 2, 3]) {
      const next = (capacity + step) % 3;
      await row.click();
      await driver.wait(async () => (await row.getText()).endsWith(labels[next]), 5000);
      expect(await storage("os_dock_capacity")).toBe(String(next));
    }
    await closeSettings();
  });

  it("switches to administration mode and back, restoring the stored route", async () => {
    const lookupTitle = await textOf(".os-menu__button");
    await openSettings();
    await click("[data-testid=settings-mode-admin]");
    await find("[data-testid=signed-in][data-mode=admin]");
    expect(await absent("[data-testid=settings]")).toBe(true);
    expect(await storage("os_app_mode")).toBe("admin");
    expect(await textOf(".os-menu__button")).toBe("System");
    await find("[data-testid=admin-view] [data-testid=sys-dashboard]");
    expect(await absent("[data-testid=counter-flags]")).toBe(true);

    await hover(".os-menu__button");
    await (await (await find(".os-menu__panel")).findElement(By.xpath(".//button[text()='Modeling']"))).click();
    await find("[data-testid=admin-view] [data-testid=modeling-view]");
    expect(await storage("os_admin_route")).toBe("modeling");

    await openSettings();
    expect(await absent("[data-testid=settings-columns]")).toBe(true);
    await click("[data-testid=settings-mode-operations]");
    await find("[data-testid=signed-in][data-mode=operations]");
    await driver.wait(async () => (await textOf(".os-menu__button")) === lookupTitle, 5000, "no lookup title");

    await openSettings();
    await click("[data-testid=settings-mode-admin]");
    await find("[data-testid=admin-view] [data-testid=modeling-view]");
    await openSettings();
    await click("[data-testid=settings-mode-operations]");
    await find("[data-testid=signed-in][data-mode=operations]");
  });

  const isFullscreen = async () => (await app.invoke("plugin:window|is_fullscreen")).value === true;

  it("toggles full screen with the Maximize control", async () => {
    expect(await isFullscreen()).toBe(false);
    const pageWidth = () => driver.executeScript<number>("return window.innerWidth");
    const windowed = await pageWidth();
    await click("[data-testid=win-maximize]");
    await waitFor(isFullscreen, 15000);
    // The window grows a moment after its state changes; a click before the
    // page has its new width would aim at where the control was.
    await waitFor(async () => (await pageWidth()) !== windowed, 15000);
    await click("[data-testid=win-maximize]");
    await waitFor(async () => !(await isFullscreen()), 15000);
  });

  it("minimises the window with the Minimize control", async () => {
    // A WebDriver click waits for the page to paint again, which a minimised
    // window never does; the button is clicked from the page instead.
    await driver.executeScript("arguments[0].click()", await find("[data-testid=win-minimize]"));
    await waitFor(async () => (await app.invoke("plugin:window|is_minimized")).value === true, 15000);
    const window = findWindow(stack.display, "Vantle");
    expect(window).not.toBeNull();
    xdotool(stack.display, "windowactivate", window!.id);
    await waitFor(async () => (await app.invoke("plugin:window|is_minimized")).value === false, 15000);
  });

  it("closes the window with the Close control", async () => {
    // The window may be gone before the driver answers the click, which then
    // fails in one of several ways; what counts is that the window goes.
    await click("[data-testid=win-close]").catch(() => undefined);
    // A window that goes between the search and the geometry query makes the
    // query fail; the next look finds it gone.
    const gone = () => {
      try {
        return findWindow(stack.display, "Vantle") === null;
      } catch {
        return false;
      }
    };
    await waitFor(gone, 10000);
  });
});
