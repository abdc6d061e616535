// Runs the real executable under a private X display and drives it through
// WebKitWebDriver. Each `launchApp` gets a fresh data directory unless one is
// given, so tests never share stored state by accident.
import { afterAll, beforeAll } from "vitest";
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { chmodSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { Builder, By, until, type WebDriver, type WebElement } from "selenium-webdriver";

export const repoRoot = resolve(import.meta.dirname, "../..");
export const vantleBinary = process.env.VANTLE_BINARY ?? join(repoRoot, "build/host/vantle");

export function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      const port = typeof address === "object" && address ? address.port : 0;
      server.close(() => done(port));
    });
  });
}

export function sleep(ms: number): Promise<void> {
  return new Promise((done) => setTimeout(done, ms));
}

export async function waitFor(check: () => boolean | Promise<boolean>, timeoutMs = 5000): Promise<void> {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    if (await check()) return;
    await sleep(100);
  }
  throw new Error("condition not met in time");
}

// Real X input and window queries on the test display.
export function xdotool(display: Display, ...args: string[]): string {
  return execFileSync("xdotool", args, { env: { ...process.env, DISPLAY: display.name } }).toString();
}

export interface Geometry {
  id: string;
  x: number;
  y: number;
  width: number;
  height: number;
}

export function geometryOf(display: Display, id: string): Geometry {
  const shell = xdotool(display, "getwindowgeometry", "--shell", id);
  const value = (key: string) => Number(new RegExp(`^${key}=(-?\\d+)$`, "m").exec(shell)?.[1]);
  return { id, x: value("X"), y: value("Y"), width: value("WIDTH"), height: value("HEIGHT") };
}

// The largest window with this exact name (GTK also maps a tiny leader window
// under the application's name); null when there is none.
export function findWindow(display: Display, name: string): Geometry | null {
  let ids: string[];
  try {
    // The name is matched as written: characters such as "?" and "." in it mean themselves.
    const exact = name.replace(/[\\^$.*+?()[\]{}|]/g, "\\$&");
    ids = xdotool(display, "search", "--name", `^${exact}$`).trim().split("\n").filter(Boolean);
  } catch {
    return null; // xdotool exits non-zero when nothing matches
  }
  const windows = ids.map((id) => geometryOf(display, id));
  windows.sort((a, b) => b.width * b.height - a.width * a.height);
  return windows[0] ?? null;
}

export async function waitForWindow(display: Display, name: string): Promise<Geometry> {
  await waitFor(() => findWindow(display, name) !== null);
  await sleep(300);
  return findWindow(display, name) as Geometry;
}

// Answers the native file dialog "Select files to upload" with one path
// (typed into its location field), or cancels it when `path` is null.
export async function answerFileDialog(display: Display, path: string | null): Promise<void> {
  await waitForWindow(display, "Select files to upload");
  if (path === null) {
    xdotool(display, "key", "Escape");
    return;
  }
  xdotool(display, "key", "ctrl+l");
  await sleep(200);
  xdotool(display, "type", "--delay", "5", path);
  await sleep(200);
  xdotool(display, "key", "Return");
}

// The ids of the windows now mapped on the display.
function visibleWindows(display: Display): string[] {
  try {
    return xdotool(display, "search", "--onlyvisible", "--name", "").trim().split("\n").filter(Boolean);
  } catch {
    return [];
  }
}

// Answers the save panel titled `title`. With a folder, it keeps the suggested
// file name and saves under `folder` (typed in front of the name), and with
// `replace` it answers Replace to the question the panel asks when that file
// exists; with null it cancels the panel.
export async function answerSavePanel(
  display: Display,
  title: string,
  choice: { folder: string; replace?: boolean } | null,
): Promise<void> {
  await waitForWindow(display, title);
  if (choice === null) {
    xdotool(display, "key", "Escape");
    return;
  }
  // The name field has the focus, holding the suggested name.
  xdotool(display, "key", "Home");
  xdotool(display, "type", "--delay", "5", `${choice.folder.replace(/\/$/, "")}/`);
  await sleep(200);
  const before = new Set(visibleWindows(display));
  xdotool(display, "key", "Return");
  if (!choice.replace) return;
  // The question is a new window without a name of its own; "_Replace" is its mnemonic.
  const isQuestion = (id: string) => {
    try {
      return !before.has(id) && geometryOf(display, id).width > 1;
    } catch {
      return false; // gone between the search and the query
    }
  };
  await waitFor(() => visibleWindows(display).some(isQuestion));
  await sleep(300);
  xdotool(display, "key", "alt+r");
}

function stop(child: ChildProcess | undefined): Promise<void> {
  if (!child || child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((done) => {
    const timer = setTimeout(() => child.kill("SIGKILL"), 3000);
    child.once("exit", () => {
      clearTimeout(timer);
      done();
    });
    child.kill("SIGTERM");
  });
}

// The user the demo server seeds in every fresh data folder.
export const DEMO_USER = { email: "demo@vantle.test", password: "vantle-demo" } as const;

export interface DemoServer {
  url: string;
  // The support service's address, when the server was started with one.
  supportUrl?: string;
  // A JSON POST to `path` (such as "api/getLookup"), as another client of the server sends it.
  post(path: string, body: unknown, token?: string): Promise<Record<string, unknown>>;
  // An access token of the demo user, for requests beside the app's own.
  signIn(): Promise<string>;
  close(): Promise<void>;
}

// Starts the demo organisation server with a fresh data folder, on a free port
// unless one is given; `args` adds server options (such as --updates DIR).
// With `dataDir` it uses that folder and leaves it when closed, so a server
// started again on the same port and folder is a restart of the same server.
// With `supportAgentKey` it also runs the support service on a free port,
// agents signing in with that key.
export async function startDemoServer(
  options: { port?: number; args?: string[]; dataDir?: string; supportAgentKey?: string } = {},
): Promise<DemoServer> {
  const dataDir = options.dataDir ?? mkdtempSync(join(tmpdir(), "vantle-demo-"));
  const port = String(options.port ?? 0);
  const withSupport = options.supportAgentKey !== undefined;
  // One process (no npm or tsx wrapper in between), so stopping the child stops the server.
  const serverArgs = ["--import", "tsx", "src/main.ts", "--port", port, "--data", dataDir, ...(options.args ?? [])];
  if (withSupport) serverArgs.push("--support-port", "0");
  const child = spawn(process.execPath, serverArgs, {
    cwd: join(repoRoot, "server"),
    env: withSupport ? { ...process.env, VANTLE_SUPPORT_AGENT_KEY: options.supportAgentKey } : process.env,
    stdio: ["ignore", "pipe", "pipe"],
  });
  let out = "";
  let supportUrl: string | undefined;
  const url = await new Promise<string>((done, fail) => {
    const timer = setTimeout(() => fail(new Error(`the demo server did not start:\n${out}`)), 60000);
    const read = (chunk: Buffer) => {
      out += chunk.toString();
      const found = /vantle demo server listening on (http:\/\/\S+)/.exec(out);
      supportUrl = /vantle support service listening on (http:\/\/\S+)/.exec(out)?.[1];
      if (found && (!withSupport || supportUrl !== undefined)) {
        clearTimeout(timer);
        done(found[1]);
      }
    };
    child.stdout?.on("data", read);
    child.stderr?.on("data", read);
    child.once("exit", (code) => fail(new Error(`the demo server ended (${code}):\n${out}`)));
  });
  const post = async (path: string, body: unknown, token?: string) => {
    const response = await fetch(url + path, {
      method: "POST",
      headers: { "Content-Type": "application/json", ...(token ? { Authorization: `Bearer ${token}` } : {}) },
      body: JSON.stringify(body),
    });
    return (await response.json()) as Record<string, unknown>;
  };
  return {
    url,
    ...(supportUrl === undefined ? {} : { supportUrl }),
    post,
    async signIn() {
      const answer = await post("api/auth", DEMO_USER);
      if (typeof answer.accessToken !== "string") throw new Error(`the demo user was refused: ${JSON.stringify(answer)}`);
      return answer.accessToken;
    },
    async close() {
      await stop(child);
      if (options.dataDir === undefined) rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

// A private session bus with an unlocked keyring daemon (the Secret Service)
// whose files live in a temporary folder: the app keeps its access tokens
// there, and never in the keyring of whoever runs the tests.
export interface SecretService {
  busAddress: string;
  close(): Promise<void>;
}

export async function startSecretService(): Promise<SecretService> {
  const home = mkdtempSync(join(tmpdir(), "vantle-keyring-"));
  const bus = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  const busAddress = await new Promise<string>((done, fail) => {
    let text = "";
    bus.stdout?.on("data", (chunk: Buffer) => {
      text += chunk.toString();
      if (text.includes("\n")) done(text.trim().split("\n")[0] ?? "");
    });
    bus.once("exit", (code) => fail(new Error(`dbus-daemon ended with ${code}`)));
  });
  const runtime = join(home, "run");
  mkdirSync(runtime, { mode: 0o700 });
  const env = {
    ...process.env,
    DBUS_SESSION_BUS_ADDRESS: busAddress,
    HOME: home,
    XDG_DATA_HOME: join(home, "data"),
    XDG_CONFIG_HOME: join(home, "config"),
    XDG_RUNTIME_DIR: runtime,
  };
  const keyring = spawn("gnome-keyring-daemon", ["--foreground", "--unlock", "--components=secrets"], {
    env,
    stdio: ["pipe", "ignore", "ignore"],
  });
  keyring.stdin?.end("test");
  const owned = () =>
    execFileSync(
      "dbus-send",
      ["--session", "--print-reply", "--dest=org.freedesktop.DBus", "/", "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"],
      { env },
    )
      .toString()
      .includes("boolean true");
  await waitFor(owned, 10000);
  return {
    busAddress,
    async close() {
      await stop(keyring);
      await stop(bus);
      rmSync(home, { recursive: true, force: true });
    },
  };
}

export interface Display {
  name: string;
  // The session bus the apps on this display use (see startSecretService).
  busAddress: string;
  close(): Promise<void>;
}

// Starts Xvfb on a display number of its own choosing (-displayfd), and
// optionally a window manager (maximise, full screen and minimise need one).
export async function startDisplay(options: { windowManager?: boolean } = {}): Promise<Display> {
  const secrets = await startSecretService();
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  const name = await new Promise<string>((done, fail) => {
    let text = "";
    const pipe = xvfb.stdio[3] as NodeJS.ReadableStream;
    pipe.on("data", (chunk: Buffer) => {
      text += chunk.toString();
      if (text.includes("\n")) done(`:${text.trim()}`);
    });
    xvfb.once("exit", (code) => fail(new Error(`Xvfb ended with ${code}`)));
  });
  let wm: ChildProcess | undefined;
  if (options.windowManager) {
    wm = spawn("openbox", ["--sm-disable"], { env: { ...process.env, DISPLAY: name }, stdio: "ignore" });
    await sleep(500);
  }
  return {
    name,
    busAddress: secrets.busAddress,
    async close() {
      await stop(wm);
      await stop(xvfb);
      await secrets.close();
    },
  };
}

export interface App {
  driver: WebDriver;
  dataDir: string;
  // Calls a host command through the page's bridge; resolves to {ok, value} or {ok: false, error}.
  invoke(cmd: string, args?: Record<string, unknown>): Promise<{ ok: boolean; value?: unknown; error?: string }>;
  // The first element matching `css`, waiting up to `timeoutMs` for one to appear.
  find(css: string, timeoutMs?: number): Promise<WebElement>;
  // Kills the app process with SIGKILL (no chance to save anything) and ends
  // the driver; the data folder stays for a next launch on it.
  kill(): Promise<void>;
  close(): Promise<void>;
}

// The process ids of the executables started with `--data-dir dataDir`.
function appProcesses(dataDir: string): number[] {
  const found: number[] = [];
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const args = readFileSync(`/proc/${name}/cmdline`, "utf8").split("\0");
      const at = args.indexOf("--data-dir");
      if (at > 0 && args[at + 1] === dataDir && args.includes("--automation")) found.push(Number(name));
    } catch {
      // ended meanwhile
    }
  }
  return found;
}

export interface LaunchOptions {
  display: Display;
  dataDir?: string;
  env?: Record<string, string>;
  // Another executable than the build's (VANTLE_BINARY or build/host/vantle).
  binary?: string;
}

// Starts WebKitWebDriver and a session on the vantle executable.
export async function launchApp(options: LaunchOptions): Promise<App> {
  const ownDataDir = !options.dataDir;
  const dataDir = options.dataDir ?? mkdtempSync(join(tmpdir(), "vantle-e2e-"));
  const port = await freePort();
  const driverProcess = spawn("WebKitWebDriver", [`--port=${port}`], {
    env: {
      ...process.env,
      DISPLAY: options.display.name,
      DBUS_SESSION_BUS_ADDRESS: options.display.busAddress,
      WEBKIT_DISABLE_DMABUF_RENDERER: "1",
      NO_AT_BRIDGE: "1",
      ...options.env,
    },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let log = "";
  driverProcess.stdout?.on("data", (c: Buffer) => (log += c.toString()));
  driverProcess.stderr?.on("data", (c: Buffer) => (log += c.toString()));
  const url = `http://127.0.0.1:${port}`;
  for (let i = 0; ; i++) {
    try {
      const res = await fetch(`${url}/status`);
      if (res.ok) break;
    } catch {
      // not listening yet
    }
    if (i > 100) throw new Error(`WebKitWebDriver did not start:\n${log}`);
    await sleep(100);
  }
  let driver: WebDriver;
  try {
    driver = await new Builder()
      .usingServer(url)
      .withCapabilities({
        browserName: "Vantle",
        "webkitgtk:browserOptions": { binary: options.binary ?? vantleBinary, args: ["--automation", "--data-dir", dataDir] },
      })
      .build();
  } catch (error) {
    await stop(driverProcess);
    throw new Error(`no WebDriver session: ${String(error)}\n${log}`);
  }
  await driver.manage().setTimeouts({ script: 20000 });
  return {
    driver,
    dataDir,
    find(css, timeoutMs = 10000) {
      return driver.wait(until.elementLocated(By.css(css)), timeoutMs);
    },
    invoke(cmd, args) {
      return driver.executeAsyncScript(
        `const [cmd, args, done] = arguments;
         window.__VANTLE__.invoke(cmd, args).then(
           (value) => done({ ok: true, value: value instanceof Uint8Array ? Array.from(value) : value }),
           (error) => done({ ok: false, error }));`,
        cmd,
        args ?? {},
      );
    },
    async kill() {
      const pids = appProcesses(dataDir);
      if (pids.length === 0) throw new Error(`no app process runs on ${dataDir}`);
      for (const pid of pids) process.kill(pid, "SIGKILL");
      await waitFor(() => appProcesses(dataDir).length === 0);
      await stop(driverProcess);
    },
    async close() {
      try {
        await driver.quit();
      } catch {
        // the app may already be gone
      }
      await stop(driverProcess);
      // VANTLE_E2E_LOG=1 shows what the app and the driver printed (page console included).
      if (process.env.VANTLE_E2E_LOG) console.log(log);
      if (ownDataDir) rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

// A display and a fresh demo server: what the journeys of a signed-in user share.
export interface Stack {
  display: Display;
  server: DemoServer;
  close(): Promise<void>;
}

export async function startStack(
  options: { windowManager?: boolean; supportAgentKey?: string } = {},
): Promise<Stack> {
  const server = startDemoServer(
    options.supportAgentKey === undefined ? {} : { supportAgentKey: options.supportAgentKey },
  );
  const [display, started] = await Promise.all([startDisplay(options), server]);
  return {
    display,
    server: started,
    async close() {
      await started.close();
      await display.close();
    },
  };
}

// Launches the app on the stack's display, opening on the `local` environment
// whose base address is the stack's server: the sign-in screen, or the
// signed-in tree while the secret store holds a token of an earlier run.
// `env` adds to the app's environment (such as a fake browser's).
export interface LocalLaunchOptions {
  dataDir?: string;
  env?: Record<string, string>;
  // Another executable than the build's (see LaunchOptions).
  binary?: string;
}

export function launchLocalApp(stack: Stack, options: LocalLaunchOptions = {}): Promise<App> {
  return launchApp({
    display: stack.display,
    env: { ...options.env, VANTLE_LOCAL_CLIENT_API: stack.server.url, VANTLE_INITIAL_ENV: "local" },
    ...(options.dataDir === undefined ? {} : { dataDir: options.dataDir }),
    ...(options.binary === undefined ? {} : { binary: options.binary }),
  });
}

// Launches the app as `launchLocalApp` does and signs in as the demo user (or
// `user`) through the sign-in form; resolves once the signed-in tree shows.
export async function signedInApp(
  stack: Stack,
  options: LocalLaunchOptions & { user?: { email: string; password: string } } = {},
): Promise<App> {
  const user = options.user ?? DEMO_USER;
  const app = await launchLocalApp(stack, options);
  try {
    for (const [name, value] of [
      ["email", user.email],
      ["password", user.password],
    ]) {
      await (await app.find(`input[name=${name}]`)).sendKeys(value);
    }
    await (await app.find("button.auth-btn")).click();
    await app.find("[data-testid=signed-in]", 15000);
    return app;
  } catch (error) {
    await app.close();
    throw error;
  }
}

// What the journeys of one signed-in user share: a fresh stack, the app
// signed in as the demo user, and a token of that user for calls made
// straight to the server. Call it in a describe block: it registers the
// block's set-up and tear-down; the members read what the set-up made.
export interface SignedInJourney {
  readonly stack: Stack;
  readonly app: App;
  readonly driver: WebDriver;
  readonly token: string;
  // The first element matching `css`, waiting up to 15 s.
  find(css: string): Promise<WebElement>;
  // Waits up to 15 s for `check`; `what` names it when it never holds.
  waitFor(what: string, check: () => Promise<boolean>): Promise<unknown>;
}

/** A value a journey's `beforeAll` sets; throws when read before it ran. */
export function made<T>(value: T | undefined): T {
  if (value === undefined) throw new Error("the journey's set-up has not run");
  return value;
}

export function signedInJourney(options: LocalLaunchOptions & { windowManager?: boolean } = {}): SignedInJourney {
  let stack: Stack | undefined;
  let app: App | undefined;
  let token = "";
  beforeAll(async () => {
    stack = await startStack({ windowManager: options.windowManager === true });
    app = await signedInApp(stack, options);
    token = await stack.server.signIn();
  });
  afterAll(async () => {
    await app?.close();
    await stack?.close();
  });
  return {
    get stack() {
      return made(stack);
    },
    get app() {
      return made(app);
    },
    get driver() {
      return made(app).driver;
    },
    get token() {
      return token;
    },
    find: (css) => made(app).find(css, 15000),
    waitFor: (what, check) => made(app).driver.wait(check, 15000, what),
  };
}

// A stand-in for the system's browser: a desktop entry that handles http and
// https by writing the address to a file.
export function fakeBrowser(): { env: Record<string, string>; log: string; dir: string } {
  const dir = mkdtempSync(join(tmpdir(), "vantle-opener-"));
  const log = join(dir, "opened.txt");
  const script = join(dir, "record-url");
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
  chmodSync(script, 0o755);
  mkdirSync(join(dir, "data/applications"), { recursive: true });
  mkdirSync(join(dir, "config"), { recursive: true });
  writeFileSync(
    join(dir, "data/applications/record-url.desktop"),
    `[Desktop Entry]\nType=Application\nName=Record URL\nExec=${script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n`,
  );
  writeFileSync(
    join(dir, "config/mimeapps.list"),
    "[Default Applications]\nx-scheme-handler/http=record-url.desktop\nx-scheme-handler/https=record-url.desktop\n",
  );
  return { env: { XDG_DATA_HOME: join(dir, "data"), XDG_CONFIG_HOME: join(dir, "config") }, log, dir };
}

// A small GTK window that drags the files it is given; built beside the executable.
const dragSource = join(dirname(vantleBinary), "vantle_drag_source");

/**
 * Drags the files from a desktop drag source onto the middle of the app's
 * window with real X input: a press on the source, a pull out of its dead
 * zone, a carry over the window, the release. Returns the source's process,
 * for the caller to end.
 */
export async function dragFilesOntoApp(display: Display, paths: string[]): Promise<ChildProcess> {
  const source = spawn(dragSource, paths, {
    env: { ...process.env, DISPLAY: display.name, NO_AT_BRIDGE: "1" },
    stdio: "ignore",
  });
  const from = await waitForWindow(display, "vantle-drag-source");
  const target = findWindow(display, "Vantle")!;
  const x = (...args: string[]) => xdotool(display, ...args);
  x("windowactivate", "--sync", from.id);
  const start = { x: from.x + 100, y: from.y + 100 };
  const end = { x: target.x + target.width / 2, y: target.y + target.height / 2 };
  x("mousemove", String(start.x), String(start.y), "mousedown", "1");
  for (let i = 1; i <= 30; i++) {
    const t = i / 30;
    x("mousemove", String(Math.round(start.x + (end.x - start.x) * t)), String(Math.round(start.y + (end.y - start.y) * t)));
    await sleep(30);
  }
  await sleep(300);
  x("mouseup", "1");
  return source;
}
