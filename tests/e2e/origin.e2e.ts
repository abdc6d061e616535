// Only the app's own page reaches the host, and the window never leaves it:
// a followed link, a script navigation or a frame of another origin gets
// neither the bridge nor the window. A quit while a panel is open (or about to
// open) closes it and ends the program.
import { existsSync, readFileSync, rmSync } from "node:fs";
import { createServer, type Server } from "node:http";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import {
  type App,
  fakeBrowser,
  type Display,
  findWindow,
  launchApp,
  sleep,
  startDisplay,
  waitFor,
  waitForWindow,
  xdotool,
} from "./harness";

// A page on loopback that tries the bridge as soon as it loads and reports
// what it found to its own server.
const ATTACK_PAGE = `<!doctype html><title>elsewhere</title><script>
  const report = (what) => fetch("/report?" + encodeURIComponent(what));
  report("loaded bridge=" + typeof window.__VANTLE__ + " channel=" + typeof window.__VANTLE_CHANNEL__);
  if (window.__VANTLE__) window.__VANTLE__.invoke("plugin:app|version").then((v) => report("answered " + v), (e) => report("refused " + e));
</script>`;

describe("the app's own page", () => {
  let display: Display;
  let app: App;
  let server: Server;
  let origin: string;
  const requests: string[] = [];
  const browser = fakeBrowser();
  const opened = () => (existsSync(browser.log) ? readFileSync(browser.log, "utf8").trim().split("\n") : []);

  beforeAll(async () => {
    server = createServer((request, response) => {
      requests.push(decodeURIComponent(request.url ?? ""));
      response.writeHead(200, { "Content-Type": "text/html" });
      response.end(ATTACK_PAGE);
    });
    await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
    const address = server.address();
    origin = `http://127.0.0.1:${typeof address === "object" && address ? address.port : 0}`;
    display = await startDisplay({ windowManager: true });
    app = await launchApp({ display, env: browser.env });
  });
  afterAll(async () => {
    await app?.close();
    await display?.close();
    await new Promise((done) => server?.close(done));
    rmSync(browser.dir, { recursive: true, force: true });
  });

  const stillOnTheApp = async () => {
    expect(await app.driver.getCurrentUrl()).toBe("vantle://app/index.html");
    expect(await app.invoke("plugin:app|version")).toEqual({ ok: true, value: "0.1.30" });
  };

  // The link is put in by script here, standing in for one in a record's text.
  it("opens a clicked link to another page in the system's browser, never in the window", async () => {
    await app.driver.executeScript(
      `const a = document.createElement("a");
       a.id = "elsewhere"; a.href = arguments[0] + "/attack.html"; a.textContent = "a link in a record";
       a.style.cssText = "position:fixed;top:100px;left:100px;z-index:100000;font-size:20px";
       document.body.appendChild(a);`,
      origin,
    );
    await app.driver.findElement({ id: "elsewhere" }).click();
    await waitFor(() => opened().includes(`${origin}/attack.html`));
    await sleep(500);
    await stillOnTheApp();
    // The page was never loaded by the app, so it called nothing.
    expect(requests).toEqual([]);
    await app.driver.executeScript(`document.getElementById("elsewhere").remove()`);
  });

  it("keeps the window where it is when a script sends it elsewhere", async () => {
    for (const target of [
      "data:text/html,<script>window.__VANTLE__.invoke('plugin:app|version')</script>",
      `${origin}/attack.html`,
      "file:///etc/hostname",
    ]) {
      await app.driver.executeScript(`location.href = arguments[0];`, target);
      await sleep(700);
      await stillOnTheApp();
    }
    expect(requests).toEqual([]);
    expect(opened()).toEqual([`${origin}/attack.html`]);
  });

  it("gives frames no bridge and loads no frame of another origin", async () => {
    const found = await app.driver.executeAsyncScript(
      `const [origin, done] = arguments;
       const local = document.createElement("iframe");
       const remote = document.createElement("iframe");
       remote.src = origin + "/frame.html";
       document.body.append(local, remote);
       setTimeout(() => {
         const w = local.contentWindow;
         done({ bridge: typeof w.__VANTLE__, channel: typeof w.__VANTLE_CHANNEL__, webkit: typeof w.webkit?.messageHandlers?.vantle });
         local.remove(); remote.remove();
       }, 700);`,
      origin,
    );
    expect(found).toEqual({ bridge: "undefined", channel: "undefined", webkit: "undefined" });
    expect(requests).toEqual([]);
    // The page itself cannot reach the raw channel either: the bridge script took it.
    expect(await app.driver.executeScript(`return typeof window.__VANTLE_CHANNEL__`)).toBe("undefined");
    await stillOnTheApp();
  });

  it("refuses a request nested too deeply and keeps working", async () => {
    // As deep as the page's own serialiser goes comfortably; the host's limit is 128.
    const answer = await app.driver.executeAsyncScript(
      `const done = arguments[0];
       let payload = 1;
       for (let i = 0; i < 5000; i++) payload = [payload];
       window.__VANTLE__.invoke("plugin:event|emit", { event: "deep", payload }).then(
         () => done("answered"), (error) => done(error));`,
    );
    expect(answer).toBe("JSON nested too deeply");
    await stillOnTheApp();
  });
});

describe("quitting while a panel is open", () => {
  let display: Display;
  beforeAll(async () => {
    display = await startDisplay({ windowManager: true });
  });
  afterAll(async () => {
    await display?.close();
  });

  // Windows may vanish between the search and the query while the program ends.
  const absent = (name: string) => {
    try {
      return findWindow(display, name) === null;
    } catch {
      return false;
    }
  };

  // The program's process (from its window), and whether it has ended: a
  // program that hides its window but hangs on the way out has not.
  const started = async () => {
    const app = await launchApp({ display });
    await waitFor(async () => (await app.driver.executeScript("return !!window.__VANTLE__")) === true, 10000);
    const pid = Number(xdotool(display, "getwindowpid", (await waitForWindow(display, "Vantle")).id).trim());
    return { app, pid };
  };
  const ended = (pid: number) => {
    try {
      return readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1]?.startsWith("Z") ?? true;
    } catch {
      return true;
    }
  };

  const quitsWithin = async (app: App, pid: number, seconds: number) => {
    // Fire and forget, after the script has returned: the program ends before any answer.
    await app.driver.executeScript(`setTimeout(() => window.__VANTLE__.invoke("plugin:process|exit", { code: 0 }), 100);`);
    await waitFor(() => ended(pid), seconds * 1000);
  };

  it.each([
    ["the file dialog is open", "pick_files", "Select files to upload"],
    ["the save panel is open", "export_report_pdf", "Export Report"],
  ])("closes the panel and ends when %s", async (_, cmd, title) => {
    const { app, pid } = await started();
    try {
      const png = [...readFileSync(join(import.meta.dirname, "../../host/fuzz/corpus/image_decode/seed.png"))];
      const args = cmd === "export_report_pdf" ? { title: "Report", pageWidthPx: 816, pageHeightPx: 1056, images: [png] } : {};
      await app.driver.executeScript(`window.__VANTLE__.invoke(arguments[0], arguments[1]); return 1;`, cmd, args);
      await waitForWindow(display, title);
      // A second panel meanwhile is refused at once.
      expect(await app.invoke("pick_files")).toEqual({ ok: false, error: "Another dialog is already open" });
      await quitsWithin(app, pid, 10);
      expect(absent(title)).toBe(true);
    } finally {
      await app.close();
    }
  });

  it("ends when the file dialog was asked for but not shown yet", async () => {
    const { app, pid } = await started();
    try {
      await app.driver.executeScript(
        `setTimeout(() => {
           window.__VANTLE__.invoke("pick_files");
           window.__VANTLE__.invoke("plugin:process|exit", { code: 0 });
         }, 100);`,
      );
      await waitFor(() => ended(pid), 10000);
      await sleep(500);
      expect(absent("Select files to upload")).toBe(true);
    } finally {
      await app.close();
    }
  });
});
