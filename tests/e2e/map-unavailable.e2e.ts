import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { By } from "selenium-webdriver";

import { signedInApp, sleep, startStack, type App, type Stack } from "./harness";

// The location map when its style cannot be loaded: the host's `mapStyle`
// points at a loopback server that answers 500. The data column says why
// instead of showing a blank map, no location is requested, and the rest of
// the lookup keeps working: the view-style menu leads back to the table,
// whose rows open their records.

describe("the location map without a style", () => {
  let stack: Stack | undefined;
  let app: App | undefined;
  let styleServer: Server | undefined;
  const styleRequests: string[] = [];

  beforeAll(async () => {
    styleServer = createServer((request, response) => {
      styleRequests.push(request.url ?? "");
      response.writeHead(500, { "Access-Control-Allow-Origin": "*", "Content-Type": "text/plain" });
      response.end("broken");
    });
    const server = styleServer;
    await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
    const { port } = server.address() as AddressInfo;
    stack = await startStack();
    app = await signedInApp(stack, {
      env: { VANTLE_MAP_STYLE: `http://127.0.0.1:${String(port)}/map/style.json` },
    });
  });
  afterAll(async () => {
    await app?.close();
    await stack?.close();
    await new Promise((done) => styleServer?.close(done));
  });

  const driver = () => {
    if (!app) throw new Error("the journey's set-up has not run");
    return app.driver;
  };
  const find = (css: string) => {
    if (!app) throw new Error("the journey's set-up has not run");
    return app.find(css, 15000);
  };
  const all = (css: string) => driver().findElements(By.css(css));
  const waitFor = (what: string, check: () => Promise<boolean>) => driver().wait(check, 15000, what);

  it("says why the map is unavailable and requests no locations", async () => {
    const button = await find(".os-menu__button");
    await driver().actions().move({ x: 600, y: 400 }).move({ origin: button }).perform();
    const panel = await find(".os-menu__panel");
    await (await panel.findElement(By.xpath(".//button[text()='Locations']"))).click();
    await waitFor("the locations' rows", async () => (await all("tr[data-id]")).length > 0);
    // Every request of the page from here on, by address.
    await driver().executeScript(`
      window.__requested = [];
      const original = window.fetch;
      window.fetch = (input, init) => {
        window.__requested.push(String(input instanceof Request ? input.url : input));
        return original(input, init);
      };`);

    await (await find('button[aria-label="Lookup menu"]')).click();
    await (await find(".lk-menu__panel")).findElement(By.xpath(".//button[text()='Map']")).then((b) => b.click());
    const message = await find('[data-testid="work-map-unavailable"]');
    const text = await message.getText();
    expect(text).toMatch(/^Map unavailable: /);
    expect(text).toContain("500");
    expect(styleRequests).toContain("/map/style.json");
    // Nothing is left of the map but the bar over it.
    expect(await all(".tile-map canvas")).toHaveLength(0);
    expect(await all(".tile-map-badge")).toHaveLength(0);
    await sleep(1000);
    const requested = await driver().executeScript<string[]>("return window.__requested");
    expect(requested.filter((url) => url.includes("getLocationsByBounds"))).toEqual([]);
    expect(await all("[data-testid=signed-in]")).toHaveLength(1);
  });

  it("leads back to the table, whose rows still open their records", async () => {
    await (await find('button[aria-label="View style"]')).click();
    await (await find('button[data-view-style="table_view"]')).click();
    await waitFor("the table", async () => (await all("tr[data-id]")).length > 0);
    expect(await all('[data-testid="work-map-unavailable"]')).toHaveLength(0);
    const row = await find("tr[data-id]");
    const id = String(await row.getAttribute("data-id"));
    await (await find(`tr[data-id='${id}'] td:nth-child(2)`)).click();
    await find(`.tile-pane.tile-dock[data-side="left"][data-document-id="${id}"]`);
  });
});
