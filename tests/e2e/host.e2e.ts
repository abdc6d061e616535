import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { createServer } from "node:http";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import {
  answerFileDialog,
  type App,
  fakeBrowser,
  type Display,
  findWindow,
  launchApp,
  sleep,
  startDisplay,
  waitFor,
  xdotool,
} from "./harness";

describe("the packaged host", () => {
  let display: Display;
  let app: App;
  const browser = fakeBrowser();
  const opened = () => (existsSync(browser.log) ? readFileSync(browser.log, "utf8").trim().split("\n") : []);

  beforeAll(async () => {
    display = await startDisplay({ windowManager: true });
    app = await launchApp({ display, env: browser.env });
  });
  afterAll(async () => {
    await app?.close();
    await display?.close();
    rmSync(browser.dir, { recursive: true, force: true });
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

  it("moves the window when a drag region is pressed and dragged", async () => {
    // A drag region the way the interface's bars make one.
    await app.driver.executeScript(`
      const bar = document.createElement("div");
      bar.id = "drag-bar";
      bar.style.cssText = "position:fixed;top:0;left:0;right:0;height:50px;z-index:100000;background:#ccc";
      bar.addEventListener("mousedown", (e) => {
        if (e.button === 0) window.__VANTLE__.invoke("plugin:window|start_dragging");
      });
      document.body.appendChild(bar);`);
    const before = findWindow(display, "Vantle")!;
    xdotool(display, "mousemove", String(before.x + 200), String(before.y + 20), "mousedown", "1");
    await sleep(300);
    for (let step = 1; step <= 10; step++) {
      xdotool(display, "mousemove", String(before.x + 200 + step * 15), String(before.y + 20 + step * 8));
      await sleep(40);
    }
    xdotool(display, "mouseup", "1");
    await waitFor(async () => {
      const after = findWindow(display, "Vantle")!;
      return after.x > before.x + 50 && after.y > before.y + 30;
    });
    await app.driver.executeScript(`document.getElementById("drag-bar").remove()`);
  });

  it("hands new-window links to the system handler and keeps plain links inside", async () => {
    await app.driver.executeScript(`
      for (const [id, target] of [["out", "_blank"], ["in", ""]]) {
        const a = document.createElement("a");
        a.id = id; a.href = "https://example.test/" + id; a.textContent = id;
        if (target) a.target = target;
        a.style.cssText = "position:fixed;top:" + (id === "out" ? 100 : 140) + "px;left:100px;z-index:100000;font-size:20px";
        if (!target) a.addEventListener("click", (e) => e.preventDefault());
        document.body.appendChild(a);
      }`);
    await app.driver.findElement({ id: "out" }).click();
    await app.driver.findElement({ id: "in" }).click();
    await waitFor(async () => opened().includes("https://example.test/out"));
    await sleep(300);
    expect(opened()).toEqual(["https://example.test/out"]);
    expect(await app.driver.getCurrentUrl()).toBe("vantle://app/index.html");
  });

  it("picks files in the native dialog and reads only those, in binary", async () => {
    const dir = mkdtempSync(join(tmpdir(), "vantle-pick-"));
    const file = join(dir, "order lines.csv");
    const content = Buffer.from([0, 1, 2, 250, 255, ...Buffer.from("id,qty\n7,3\n")]);
    writeFileSync(file, content);
    try {
      const cancelled = app.invoke("pick_files");
      await answerFileDialog(display, null);
      expect(await cancelled).toEqual({ ok: true, value: [] });

      const picked = app.invoke("pick_files");
      await answerFileDialog(display, file);
      expect(await picked).toEqual({ ok: true, value: [file] });
      expect(await app.invoke("read_file_bytes", { path: file })).toEqual({ ok: true, value: [...content] });
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  it("uploads a picked file as a form through the host and refuses unpicked ones", async () => {
    const dir = mkdtempSync(join(tmpdir(), "vantle-upload-"));
    const file = join(dir, "scan.pdf");
    const content = Buffer.concat([Buffer.from("%PDF-1.4\r\n--boundary-like\r\n"), Buffer.from([0, 255, 13, 10])]);
    writeFileSync(file, content);
    const received: { auth?: string; type?: string; body: Buffer }[] = [];
    const server = createServer((req, res) => {
      const chunks: Buffer[] = [];
      req.on("data", (c: Buffer) => chunks.push(c));
      req.on("end", () => {
        received.push({ auth: req.headers.authorization, type: req.headers["content-type"], body: Buffer.concat(chunks) });
        res.writeHead(200, { "Content-Type": "application/json" });
        res.end('{"file_id":"f-1"}');
      });
    });
    await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
    const address = server.address();
    const url = `http://127.0.0.1:${typeof address === "object" && address ? address.port : 0}/api/addFile`;
    const args = (path: string) => ({
      path,
      url,
      token: "tok",
      fields: { folder_entity: "order", folder_document_id: "o-1" },
      fileName: "scan.pdf",
      contentType: "application/pdf",
      uploadId: "u-1",
    });
    try {
      const refused = await app.invoke("upload_file", args("/etc/hostname"));
      expect(refused.ok).toBe(false);
      expect(refused.error).toContain("only files chosen");
      expect(received).toEqual([]);

      const picked = app.invoke("pick_files");
      await answerFileDialog(display, file);
      expect(await picked).toEqual({ ok: true, value: [file] });
      expect(await app.invoke("upload_file", args(file))).toEqual({
        ok: true,
        value: { status: 200, body: '{"file_id":"f-1"}' },
      });
      expect(received).toHaveLength(1);
      const [{ auth, type, body }] = received;
      expect(auth).toBe("Bearer tok");
      expect(type).toMatch(/^multipart\/form-data; boundary=/);
      const text = body.toString("latin1");
      expect(text).toContain('name="folder_entity"\r\n\r\norder\r\n');
      expect(text).toContain('name="folder_document_id"\r\n\r\no-1\r\n');
      expect(text).toContain('name="file"; filename="scan.pdf"\r\nContent-Type: application/pdf\r\n\r\n');
      expect(body.indexOf(content)).toBeGreaterThan(0);
    } finally {
      server.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });

  it("minimises the window", async () => {
    await app.invoke("plugin:window|minimize");
    await waitFor(async () => (await app.invoke("plugin:window|is_minimized")).value === true);
  });
});

