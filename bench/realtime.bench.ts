// Pushed row changes: the demo server's test emit pushes 1,000 and 10,000
// changes of the rows on screen back to back, to the app (signed in as the
// demo user, showing the first lookup) and, in the same burst, to a plain
// socket.io client in node signed in as the same user. Printed: the rate at
// which each shows them (the node client: receives the last; the app: its
// table holds the last change, the frame it is painted in), and the app's
// delay from the last change reaching the node client to its table holding
// it. Both clocks are the machine's wall clock.
//
//   npx vitest run --config bench/vitest.config.ts realtime
import { io as connect, type Socket } from "socket.io-client";
import { it } from "vitest";

import { signedInApp, startDemoServer, startDisplay, type Stack } from "../tests/e2e/harness";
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
}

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
    await driver.wait(
      () => driver.executeScript<number>("return document.querySelectorAll('tbody tr[data-id]').length").then((n) => n >= 25),
      20000,
      "the first lookup's rows",
    );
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
        if (run > 0) results.get(count)?.push({ node: nodeAt - start, app: appAt - start }); // the first round warms
      }
    }

    const table: string[][] = [["", "app (painted)", "socket.io-client in node", "ratio"]];
    for (const [count, bursts] of results) {
      const nodeRate = median(bursts.map((b) => count / (b.node / 1000)));
      const appRate = median(bursts.map((b) => count / (b.app / 1000)));
      const delay = median(bursts.map((b) => b.app - b.node));
      table.push(
        [`${count.toLocaleString("en-US")} changes: shown per second`, appRate.toFixed(0), nodeRate.toFixed(0), verdict(appRate / nodeRate, 0.9, false)],
        [
          `${count.toLocaleString("en-US")} changes: last one's delay`,
          `${delay.toFixed(0)} ms (${(delay / FRAME_MS).toFixed(1)} frames; goal <= 2: ${delay <= 2 * FRAME_MS ? "met" : "NOT met"})`,
          "",
          "",
        ],
      );
    }
    printTable(`pushed row changes, back to back (median of ${RUNS} runs)`, table);
  } finally {
    socket.close();
    await app.close();
    await stack.close();
  }
});
