// Pushed row changes: the demo server's test emit pushes 1,000 and 10,000
// changes of the rows on screen back to back, to the app (signed in as the
// demo user, showing the first lookup) and, in the same burst, to a plain
// socket.io client in node signed in as the same user. Printed: the rate at
// which each shows them (the node client: receives the last; the app: its
// table holds the last change, the frame it is painted in), and the app's
// delay from the last change reaching the node client to its table holding
// it. Both clocks are the machine's wall clock.
//
// A third receiver shows what the web view itself allows: a bare WebSocket in
// the app's page, speaking the socket.io wire format by hand and parsing each
// event, with no client library and no app behind it. It is signed in as a
// second user and gets the same burst in a round of its own, so it shares the
// page's thread with an idle app. The app cannot receive faster than that; the
// gap between the two is what the app adds.
//
// Also printed: the processor time the app's web process spent on each burst
// (from /proc), which a busy machine stretches less than the wall clock.
//
//   npx vitest run --config bench/vitest.config.ts realtime
import { readdirSync, readFileSync } from "node:fs";
import { io as connect, type Socket } from "socket.io-client";
import { it } from "vitest";

import { generateSeed } from "../server/src/seed/generate";
import { DEMO_USER, signedInApp, startDemoServer, startDisplay, type Stack } from "../tests/e2e/harness";
import { median, printTable, verdict } from "./report";

const RUNS = Number(process.env.BENCH_RUNS ?? 3);
const BURSTS = [1000, 10_000];
/** The shown text column the pushes change. */
const FIELD = "document_number";
const FRAME_MS = 1000 / 60;

interface Burst {
  /** Wall-clock milliseconds from the request to the node client holding the last change. */
  node: number;
  /** The same to the app's table holding it. */
  app: number;
  /** The same to the bare WebSocket in the app's page holding it. */
  page: number;
  /** Processor milliseconds the app's web process spent from the request to a moment after its paint. */
  webCpu: number;
}

/** The ids of the web processes the app started with `--data-dir dataDir` runs. */
function webProcesses(dataDir: string): number[] {
  const parents = new Map<number, number>();
  const names = new Map<number, string>();
  const roots: number[] = [];
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const close = stat.lastIndexOf(")");
      names.set(Number(name), stat.slice(stat.indexOf("(") + 1, close));
      parents.set(Number(name), Number(stat.slice(close + 2).split(" ")[1]));
      const args = readFileSync(`/proc/${name}/cmdline`, "utf8").split("\0");
      if (args[args.indexOf("--data-dir") + 1] === dataDir && args.includes("--automation")) roots.push(Number(name));
    } catch {
      // ended meanwhile
    }
  }
  const below = (pid: number): number[] =>
    [...parents].filter(([, parent]) => parent === pid).flatMap(([child]) => [child, ...below(child)]);
  return roots.flatMap(below).filter((pid) => names.get(pid)?.startsWith("WebKitWebProces"));
}

/** User and system time of the processes, in milliseconds (clock ticks of 10 ms). */
function cpuMs(pids: number[]): number {
  let ticks = 0;
  for (const pid of pids) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // ended meanwhile
    }
  }
  return ticks * 10;
}

// Opens the bare WebSocket in the page: engine.io's open packet ("0") is
// answered with socket.io's connect ("40" and the auth), the connect with
// join-user; pings ("2") get pongs ("3"); each event ("42...") is parsed and counted.
const BARE_SOCKET = `const [url, token, done] = arguments;
const bare = (window.__bareSocket = { count: 0, target: -1, finish: null });
const ws = new WebSocket(url.replace(/^http/, "ws").replace(/[/]$/, "") + "/socket.io/?EIO=4&transport=websocket");
ws.onmessage = (event) => {
  const data = event.data;
  if (data === "2") ws.send("3");
  else if (data[0] === "0") ws.send("40" + JSON.stringify({ token }));
  else if (data.startsWith("40")) ws.send('421["join-user",{}]');
  else if (data.startsWith("431")) done(true);
  else if (data.startsWith("42")) {
    JSON.parse(data.slice(2));
    if (++bare.count === bare.target) bare.finish(Date.now());
  }
};
ws.onerror = () => done(false);`;

async function receiveAll(socket: Socket, count: number): Promise<number> {
  let seen = 0;
  return new Promise((done) => {
    const onPush = () => {
      seen++;
      if (seen === count) {
        socket.off("emitWorkspaceRefresh", onPush);
        done(Date.now());
      }
    };
    socket.on("emitWorkspaceRefresh", onPush);
  });
}

it("pushed row changes: the app against a plain socket.io client", async () => {
  const [display, server] = await Promise.all([startDisplay(), startDemoServer({ args: ["--test-control"] })]);
  const stack: Stack = {
    display,
    server,
    async close() {
      await server.close();
      await display.close();
    },
  };
  const app = await signedInApp(stack);
  const token = await server.signIn();
  const socket = connect(server.url, { path: "/socket.io/", transports: ["websocket"], reconnection: false, auth: { token } });
  try {
    const { driver } = app;
    await socket.emitWithAck("join-user", {});
    const second = generateSeed({ demoEmail: DEMO_USER.email }).users[1]!;
    const secondAuth = await server.post("api/auth", { email: second.email, password: DEMO_USER.password });
    const secondToken = String(secondAuth.accessToken);
    const secondConfig = await server.post("api/userConfig", {}, secondToken);
    const secondUserId = String(secondConfig.currentUserId);
    if (!(await driver.executeAsyncScript<boolean>(BARE_SOCKET, server.url, secondToken))) {
      throw new Error("the bare WebSocket in the page did not connect");
    }
    await driver.wait(
      () => driver.executeScript<number>("return document.querySelectorAll('tbody tr[data-id]').length").then((n) => n >= 25),
      20000,
      "the first lookup's rows",
    );
    const web = webProcesses(app.dataDir);
    const ids = await driver.executeScript<string[]>(
      "return [...document.querySelectorAll('tbody tr[data-id]')].map((tr) => tr.dataset.id)",
    );

    const results = new Map<number, Burst[]>(BURSTS.map((count) => [count, []]));
    for (let run = 0; run <= RUNS; run++) {
      for (const count of BURSTS) {
        const mark = (n: number) => `${run}:${count}:${n};`;
        const payloads = Array.from({ length: count }, (_, n) => ({
          entity: "order",
          dataDoc: { _id: ids[n % ids.length], [FIELD]: mark(n) },
        }));
        const lastId = ids[(count - 1) % ids.length];
        // Resolves to the wall-clock time at which the app's table first holds the last change.
        await driver.executeScript(
          `const [id, text] = arguments;
           window.__pushBench = new Promise((done) => {
             const holds = () => document.querySelector('tr[data-id="' + id + '"]')?.textContent.includes(text);
             const observer = new MutationObserver(() => {
               if (holds()) { observer.disconnect(); done(Date.now()); }
             });
             observer.observe(document.body, { subtree: true, childList: true, characterData: true });
           });`,
          lastId,
          mark(count - 1),
        );
        const nodeDone = receiveAll(socket, count);
        const cpuBefore = cpuMs(web);
        const start = Date.now();
        const answer = await server.post("api/testEmit", { event: "emitWorkspaceRefresh", payloads }, token);
        if (typeof answer.delivered !== "number" || answer.delivered < 2) {
          throw new Error(`the burst did not reach both clients: ${JSON.stringify(answer)}`);
        }
        const nodeAt = await nodeDone;
        const appAt = await driver.executeAsyncScript<number>(
          `const done = arguments[arguments.length - 1];
           Promise.race([window.__pushBench, new Promise((r) => setTimeout(() => r(-1), 60000))]).then(done);`,
        );
        if (appAt < 0) throw new Error(`the app never showed the last of ${count} changes`);
        const webCpu = cpuMs(web) - cpuBefore;

        await driver.executeScript(
          `const bare = window.__bareSocket;
           bare.count = 0;
           bare.target = arguments[0];
           window.__bareDone = new Promise((done) => (bare.finish = done));`,
          count,
        );
        const pageStart = Date.now();
        await server.post("api/testEmit", { event: "emitWorkspaceRefresh", payloads, user_id: secondUserId }, token);
        const pageAt = await driver.executeAsyncScript<number>(
          `const done = arguments[arguments.length - 1];
           Promise.race([window.__bareDone, new Promise((r) => setTimeout(() => r(-1), 60000))]).then(done);`,
        );
        if (pageAt < 0) throw new Error(`the bare WebSocket never received the last of ${count} changes`);
        // The first round warms.
        if (run > 0) results.get(count)?.push({ node: nodeAt - start, app: appAt - start, page: pageAt - pageStart, webCpu });
      }
    }

    const table: string[][] = [["", "app (painted)", "socket.io-client in node", "ratio", "bare WebSocket in the page"]];
    for (const [count, bursts] of results) {
      const nodeRate = median(bursts.map((b) => count / (b.node / 1000)));
      const appRate = median(bursts.map((b) => count / (b.app / 1000)));
      const pageRate = median(bursts.map((b) => count / (b.page / 1000)));
      const delay = median(bursts.map((b) => b.app - b.node));
      const afterPage = median(bursts.map((b) => b.app - b.page));
      table.push(
        [`${count.toLocaleString("en-US")} changes: shown per second`, appRate.toFixed(0), nodeRate.toFixed(0), verdict(appRate / nodeRate, 0.9, false), `${pageRate.toFixed(0)} (app ${(appRate / pageRate).toFixed(2)}x)`],
        [
          `${count.toLocaleString("en-US")} changes: last one's delay`,
          `${delay.toFixed(0)} ms (${(delay / FRAME_MS).toFixed(1)} frames; goal <= 2: ${delay <= 2 * FRAME_MS ? "met" : "NOT met"})`,
          "",
          "",
          `app ${afterPage.toFixed(0)} ms later`,
        ],
        [`${count.toLocaleString("en-US")} changes: web process CPU`, `${median(bursts.map((b) => b.webCpu)).toFixed(0)} ms`, "", "", ""],
      );
    }
    printTable(`pushed row changes, back to back (median of ${RUNS} runs)`, table);
  } finally {
    socket.close();
    await app.close();
    await stack.close();
  }
});
