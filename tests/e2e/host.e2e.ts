import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { type App, type Display, launchApp, startDisplay } from "./harness";

describe("the packaged host", () => {
  let display: Display;
  let app: App;

  beforeAll(async () => {
    display = await startDisplay({ windowManager: true });
    app = await launchApp({ display });
  });
  afterAll(async () => {
    await app?.close();
    await display?.close();
  });

  it("loads the packaged page from the app scheme", async () => {
    expect(await app.driver.getCurrentUrl()).toBe("vantle://app/index.html");
    const ready = await app.driver.executeScript("return document.readyState");
    expect(ready).toBe("complete");
    const hasRoot = await app.driver.executeScript("return !!document.querySelector('#root')");
    expect(hasRoot).toBe(true);
  });

  it("answers the application version through the bridge", async () => {
    expect(await app.invoke("plugin:app|version")).toEqual({ ok: true, value: "0.1.30" });
  });

  it("refuses a command outside the permission grant", async () => {
    const answer = await app.invoke("plugin:window|set_always_on_top", { value: true });
    expect(answer.ok).toBe(false);
    expect(answer.error).toContain("not allowed");
  });

  it("answers argument errors and refuses unpicked files", async () => {
    expect(await app.invoke("read_file_bytes", { path: 5 })).toEqual({
      ok: false,
      error: "invalid args `path` for command `read_file_bytes`: invalid type: integer `5`, expected a string",
    });
    const refused = await app.invoke("read_file_bytes", { path: "/etc/hostname" });
    expect(refused.ok).toBe(false);
    expect(refused.error).toContain("only files chosen");
  });

  it("serves a 404 for paths outside the packaged table", async () => {
    const status = await app.driver.executeAsyncScript(
      `const done = arguments[0]; fetch("/no/such/file.js").then((r) => done(r.status), (e) => done(String(e)));`,
    );
    expect(status).toBe(404);
  });

  it("delivers host events to listeners until they unlisten", async () => {
    const received = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const seen = [];
      window.__VANTLE__.listen("test:ping", (e) => seen.push(e.payload)).then(async (id) => {
        await window.__VANTLE__.invoke("plugin:event|emit", { event: "test:ping", payload: { n: 1 } });
        await new Promise((r) => setTimeout(r, 200));
        await window.__VANTLE__.unlisten("test:ping", id);
        await window.__VANTLE__.invoke("plugin:event|emit", { event: "test:ping", payload: { n: 2 } });
        await new Promise((r) => setTimeout(r, 200));
        done(seen);
      });`);
    expect(received).toEqual([{ n: 1 }]);
  });

  it("toggles full screen and maximise through the window commands", async () => {
    expect(await app.invoke("plugin:window|is_fullscreen")).toEqual({ ok: true, value: false });
    await app.invoke("plugin:window|set_fullscreen", { value: true });
    await waitFor(async () => (await app.invoke("plugin:window|is_fullscreen")).value === true);
    await app.invoke("plugin:window|set_fullscreen", { value: false });
    await waitFor(async () => (await app.invoke("plugin:window|is_fullscreen")).value === false);

    await app.invoke("plugin:window|internal_toggle_maximize");
    await waitFor(async () => (await app.invoke("plugin:window|is_maximized")).value === true);
    await app.invoke("plugin:window|internal_toggle_maximize");
    await waitFor(async () => (await app.invoke("plugin:window|is_maximized")).value === false);
  });

  it("keeps the window at least 1170 pixels wide", async () => {
    await app.invoke("plugin:window|set_size", { width: 600, height: 300 });
    await waitFor(async () => {
      const size = (await app.invoke("plugin:window|inner_size")).value as { width: number; height: number };
      return size.height <= 400;
    });
    const size = (await app.invoke("plugin:window|inner_size")).value as { width: number };
    expect(size.width).toBeGreaterThanOrEqual(1170);
  });

  it("minimises the window", async () => {
    await app.invoke("plugin:window|minimize");
    await waitFor(async () => (await app.invoke("plugin:window|is_minimized")).value === true);
  });
});

async function waitFor(check: () => Promise<boolean>, timeoutMs = 5000): Promise<void> {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    if (await check()) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error("condition not met in time");
}
