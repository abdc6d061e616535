// Runs the demo organisation server as a child process for tests of the
// interface's state against the real thing: a fresh data folder, a free port,
// the test control endpoint on. It can be stopped and started again on the
// same port and data, to test reconnection.

import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

const serverDir = resolve(import.meta.dirname, "../../server");

export interface DemoServer {
  /** Base address, ending in `/`. */
  url: string;
  /** Signs in (the demo account by default) and returns the access token. */
  signIn: (email?: string, password?: string) => Promise<string>;
  /** A JSON POST with a token; fails on a failed status. */
  post: (path: string, body: unknown, token: string) => Promise<unknown>;
  /** Stops the server process; the data stays. */
  stop: () => Promise<void>;
  /** Starts it again on the same port and data. */
  start: () => Promise<void>;
  /** Stops it and removes its data. */
  close: () => Promise<void>;
}

function launch(port: number, dataDir: string): Promise<{ child: ChildProcess; url: string }> {
  const child = spawn(
    join(serverDir, "node_modules/.bin/tsx"),
    ["src/main.ts", "--port", String(port), "--data", dataDir, "--test-control"],
    { cwd: serverDir, stdio: ["ignore", "pipe", "pipe"] },
  );
  let out = "";
  return new Promise((done, fail) => {
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      fail(new Error(`the demo server did not start:\n${out}`));
    }, 60000);
    const read = (chunk: Buffer) => {
      out += chunk.toString();
      const found = /vantle demo server listening on (http:\/\/\S+)/.exec(out);
      if (found?.[1]) {
        clearTimeout(timer);
        done({ child, url: found[1] });
      }
    };
    child.stdout.on("data", read);
    child.stderr.on("data", read);
    child.once("exit", (code) => {
      clearTimeout(timer);
      fail(new Error(`the demo server ended (${String(code)}):\n${out}`));
    });
  });
}

function end(child: ChildProcess | null): Promise<void> {
  if (!child || child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((done) => {
    const timer = setTimeout(() => child.kill("SIGKILL"), 5000);
    child.once("exit", () => {
      clearTimeout(timer);
      done();
    });
    child.kill("SIGTERM");
  });
}

export async function startDemoServer(): Promise<DemoServer> {
  const dataDir = mkdtempSync(join(tmpdir(), "vantle-state-"));
  let { child, url } = await launch(0, dataDir);
  const port = Number(new URL(url).port);
  let running: ChildProcess | null = child;

  async function post(path: string, body: unknown, token?: string): Promise<unknown> {
    const headers: Record<string, string> = { "Content-Type": "application/json" };
    if (token !== undefined) headers.Authorization = `Bearer ${token}`;
    const response = await fetch(url + path, {
      method: "POST",
      headers,
      body: JSON.stringify(body),
    });
    const answer: unknown = await response.json();
    if (!response.ok)
      throw new Error(`${path} answered ${response.status}: ${JSON.stringify(answer)}`);
    return answer;
  }

  return {
    url,
    post,
    async signIn(email = "demo@vantle.test", password = "vantle-demo") {
      const answer = (await post("api/auth", { email, password })) as { accessToken: string };
      return answer.accessToken;
    },
    async stop() {
      await end(running);
      running = null;
    },
    async start() {
      ({ child, url } = await launch(port, dataDir));
      running = child;
    },
    async close() {
      await end(running);
      running = null;
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}
