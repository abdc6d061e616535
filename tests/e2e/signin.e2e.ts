import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { Key, until, type WebDriver } from "selenium-webdriver";

import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

import { type App, DEMO_USER, launchLocalApp, type Stack, startStack, waitFor } from "./harness";

function filesUnder(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return filesUnder(path);
    return entry.isFile() ? [path] : [];
  });
}

describe("signing in against the demo server", () => {
  let stack: Stack;
  let app: App;
  let driver: WebDriver;

  beforeAll(async () => {
    stack = await startStack();
    app = await launchLocalApp(stack);
    driver = app.driver;
  });
  afterAll(async () => {
    await app?.close();
    await stack?.close();
  });

  const find = (css: string) => app.find(css);
  const envButton = () => find("[data-testid=env-button]");
  const storage = (key: string) => driver.executeScript(`return localStorage.getItem(arguments[0])`, key);

  async function fill(email: string, password: string): Promise<void> {
    for (const [name, value] of [["email", email], ["password", password]]) {
      const field = await find(`input[name=${name}]`);
      await field.clear();
      await field.sendKeys(value);
    }
  }

  it("opens on the configured environment with the version tag", async () => {
    expect(await (await envButton()).getText()).toBe("local");
    await driver.wait(async () => (await (await find(".os-tag")).getText()) === "v0.1.30", 5000);
  });

  it("shows the server's error for a wrong password and stores no token", async () => {
    await fill(DEMO_USER.email, "not the password");
    await (await find("button.auth-btn")).click();
    const message = await find(".auth-msg.auth-msg--error");
    await driver.wait(async () => (await message.getText()) !== "", 5000);
    expect(await message.getText()).toBe("Invalid email or password");
    expect(await storage("localAccessToken")).toBeNull();
    expect(await (await find("input[name=email]")).getAttribute("value")).toBe(DEMO_USER.email);
  });

  // The tokens the host handed to the page at its last load (from the secret store).
  const hostTokens = () =>
    driver.executeScript(`return window.__VANTLE__.config.accessTokens`) as Promise<
      { environment: string; server: string; token: string }[]
    >;

  it("signs in with the seeded user by pressing Enter in the password field", async () => {
    await fill(DEMO_USER.email, DEMO_USER.password);
    await (await find("input[name=password]")).sendKeys(Key.ENTER);
    await find("[data-testid=signed-in]");
    // The host hands the token to the next page it loads.
    await driver.navigate().refresh();
    await find("[data-testid=signed-in]");
    const tokens = await hostTokens();
    expect(tokens.map((t) => [t.environment, t.server])).toEqual([["local", stack.server.url]]);
    expect(await storage("localAccessToken")).toBeNull();
    expect(await storage("mainAccessToken")).toBeNull();
  });

  it("keeps the token in the secret store and in no file of the data folder", async () => {
    const [{ token }] = await hostTokens();
    expect(token.length).toBeGreaterThan(8);
    // A value put in local storage shows the search does reach what the web
    // view writes out.
    const canary = `canary-${Date.now()}`;
    await driver.executeScript(`localStorage.setItem("e2e-canary", arguments[0])`, canary);
    // Local storage keeps its values as UTF-16.
    const holding = (text: string) =>
      filesUnder(app.dataDir).filter((file) => {
        const bytes = readFileSync(file);
        return bytes.includes(Buffer.from(text, "utf8")) || bytes.includes(Buffer.from(text, "utf16le"));
      });
    await waitFor(() => holding(canary).length > 0, 10000);
    expect(holding(token)).toEqual([]);
    await driver.executeScript(`localStorage.removeItem("e2e-canary")`);
  });

  it("signs out to an empty sign-in screen on the same environment", async () => {
    const signedIn = await find("[data-testid=signed-in]");
    // Signing out is the settings overlay's last row; the logo opens it.
    await (await find("[data-testid=logo]")).click();
    // The overlay fades in; a click lands on nothing in it until it is drawn opaque.
    const overlay = await find("[data-testid=settings]");
    await driver.wait(async () => (await overlay.getCssValue("opacity")) === "1", 5000, "settings never drawn");
    await (await find("[data-testid=sign-out]")).click();
    await driver.wait(until.stalenessOf(signedIn), 10000);
    expect(await (await envButton()).getText()).toBe("local");
    expect(await (await find("input[name=email]")).getAttribute("value")).toBe("");
    expect(await (await find("input[name=password]")).getAttribute("value")).toBe("");
    expect(await storage("localAccessToken")).toBeNull();
    expect(await storage("localClientApi")).toBe(stack.server.url);
    expect(await hostTokens()).toEqual([]);
  });

  it("never lets a page of another origin have the window, and so neither the bridge nor the tokens", async () => {
    const appPage = await driver.getCurrentUrl();
    // WebDriver's own navigation would wait for a load the host cancels; a script's goes the same way.
    await driver.executeScript(`location.href = arguments[0]`, stack.server.url);
    await new Promise((resolve) => setTimeout(resolve, 700));
    expect(await driver.getCurrentUrl()).toBe(appPage);
    expect(await driver.executeScript(`return typeof window.__VANTLE__`)).toBe("object");
    await find("input[name=email]");
  });

  it("moves a token an earlier version left in local storage into the secret store", async () => {
    const token = await stack.server.signIn();
    await driver.executeScript(`localStorage.setItem("localAccessToken", arguments[0])`, token);
    await driver.navigate().refresh();
    await find("[data-testid=signed-in]");
    expect(await storage("localAccessToken")).toBeNull();
    // The next page starts signed in from the host's copy alone.
    await driver.navigate().refresh();
    await find("[data-testid=signed-in]");
    expect((await hostTokens()).map((t) => t.token)).toEqual([token]);
    await (await find("[data-testid=logo]")).click();
    // The overlay fades in; a click lands on nothing in it until it is drawn opaque.
    const overlay = await find("[data-testid=settings]");
    await driver.wait(async () => (await overlay.getCssValue("opacity")) === "1", 5000, "settings never drawn");
    await (await find("[data-testid=sign-out]")).click();
    await find("input[name=email]");
  });

  it("cycles the environment main, demo, local with the orange mark off main", async () => {
    const seen: { name: string; background: string }[] = [];
    for (let i = 0; i < 3; i++) {
      await (await envButton()).click();
      const button = await envButton();
      seen.push({ name: await button.getText(), background: await button.getCssValue("background-color") });
    }
    expect(seen.map((s) => s.name)).toEqual(["main", "demo", "local"]);
    const orange = "rgb(254, 215, 170)";
    expect(seen[0].background).not.toBe(orange);
    expect(seen[1].background).toBe(orange);
    expect(seen[2].background).toBe(orange);
    expect(await storage("systemEnv")).toBe("local");
  });

  it("applies a stored dark theme before the first paint", async () => {
    await driver.executeScript(`localStorage.setItem("theme", "dark")`);
    await driver.navigate().refresh();
    // The boot sets it before the first render, so it is there as soon as the page has loaded.
    const theme = await driver.executeScript(`return document.documentElement.getAttribute("data-theme")`);
    expect(theme).toBe("dark");
    await find("input[name=email]");
    const background = await driver.executeScript(
      `return getComputedStyle(document.querySelector(".window-shell") || document.body).backgroundColor`,
    );
    expect(background).not.toBe("rgb(255, 255, 255)");
  });
});
