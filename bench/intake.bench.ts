// Intake uploads: a 1 GiB file of random bytes handed to the real executable
// as a user hands it over (chosen in the modeling view's file input; dropped
// from a desktop window once the host reads dropped files in ranges), sent
// by the intake engine in checked parts to the demo server on loopback,
// against the same file sent as one plain multipart request from the same
// page. Time, and the peak growth over idle of the resident memory of the
// web process, the network process, the host and the server, sampled every
// 200 ms.
//
//   npx vitest run --config bench/vitest.config.ts intake
//
// BENCH_RUNS sets the rounds (default 2); INTAKE_BENCH_DROP=1 runs the drop
// way even when the host does not offer `read_file_range`.
import { linkSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { it } from "vitest";

import { dragFilesOntoApp, signedInApp, startDemoServer, startDisplay, waitFor } from "../tests/e2e/harness";
import { appProcesses, type Growth, idle, serverProcess, watchMemory, writeRandomFile } from "./processes";
import { median, printTable, verdict } from "./report";

const SIZE = 1024 * 1024 * 1024;
const RUNS = Number(process.env.BENCH_RUNS ?? 2);
const SAMPLE_MS = 200;
const UPLOAD_TIMEOUT_MS = 10 * 60 * 1000;

type Way = "chosen, in parts" | "dropped, in parts" | "one request";

interface IntakeRow {
  intake_name: string;
  intake_size: number;
  intake_status: string;
  intake_sha256?: string;
  intake_parts?: number;
}

it("the intake engine's parts against one multipart request, 1 GiB", async () => {
  const dir = mkdtempSync(join(tmpdir(), "vantle-bench-intake-"));
  const payload = join(dir, "payload.bin");
  const sha256 = writeRandomFile(payload, SIZE);
  const dataDir = mkdtempSync(join(tmpdir(), "vantle-bench-intake-server-"));
  const server = await startDemoServer({ dataDir, args: ["--intake-max-single", "2G"] });
  const display = await startDisplay({ windowManager: true });
  const stack = { display, server, close: async () => undefined };
  const app = await signedInApp(stack);
  try {
    const driver = app.driver;
    const token = await server.signIn();
    await driver.manage().setTimeouts({ script: UPLOAD_TIMEOUT_MS });
    const script = <T>(body: string, ...args: unknown[]) => driver.executeScript<T>(body, ...args);
    await script(`localStorage.setItem("os_app_mode", "admin"); localStorage.setItem("os_admin_route", "modeling");`);
    await driver.navigate().refresh();
    await app.find("[data-testid=modeling-view]", 20000);

    const processes = appProcesses(app.dataDir);
    if (processes.host.length !== 1 || processes.web.length === 0 || processes.network.length === 0)
      throw new Error(`the app's processes were not found: ${JSON.stringify(processes)}`);
    const watched = { ...processes, server: [serverProcess(dataDir)] };

    // The drop way needs the host to read dropped files in ranges.
    const probe = await app.invoke("read_file_range", { path: payload, offset: 0, length: 1 });
    const canDrop = process.env.INTAKE_BENCH_DROP === "1" || probe.error !== "command read_file_range not found";
    const ways: Way[] = canDrop ? ["chosen, in parts", "dropped, in parts", "one request"] : ["chosen, in parts", "one request"];

    // Notes when the upload row named `name` first shows and when it ends
    // (uploaded, or failed with its message), by the page's clock.
    const watchRow = (name: string) =>
      script(
        `const name = arguments[0];
         const seen = (window.__benchRow = { name, start: null, sending: null, lastProgress: null, progress: null, end: null, failed: null });
         const look = () => {
           for (const row of document.querySelectorAll("[data-testid=intake-row]")) {
             if (row.querySelector(".intake-row__name").textContent !== name) continue;
             seen.start ??= performance.now();
             const progress = row.querySelector("[data-testid=intake-progress] span")?.textContent ?? null;
             if (progress !== null) seen.sending ??= performance.now();
             if (progress !== null && progress !== seen.progress) {
               seen.progress = progress;
               seen.lastProgress = performance.now();
             }
             if (row.dataset.status === "uploaded") seen.end ??= performance.now();
             if (row.dataset.status === "failed") seen.failed ??= row.querySelector(".intake-row__error")?.title ?? "failed";
           }
           if (seen.end !== null || seen.failed !== null) observer.disconnect();
         };
         const observer = new MutationObserver(look);
         observer.observe(document.body, { subtree: true, childList: true, attributes: true });`,
        name,
      );

    async function viaEngine(way: Way, path: string, name: string): Promise<number> {
      await watchRow(name);
      if (way === "chosen, in parts") {
        await (await app.find("[data-testid=intake-file-input]")).sendKeys(path);
      } else {
        const source = await dragFilesOntoApp(display, [path]);
        try {
          await waitFor(async () => (await script<number | null>("return window.__benchRow.start")) !== null, 30000).catch(() => {
            throw new Error("the dropped file started no upload");
          });
        } finally {
          source.kill();
        }
      }
      type Seen = Record<"start" | "sending" | "lastProgress" | "end", number | null> & { failed: string | null };
      let seen: Seen | undefined;
      await waitFor(async () => {
        seen = await script<Seen>("return window.__benchRow");
        return seen.end !== null || seen.failed !== null;
      }, UPLOAD_TIMEOUT_MS);
      const { start, sending, lastProgress, end, failed } = seen!;
      if (failed !== null) throw new Error(`${name} failed: ${failed}`);
      // Where the time went: opening and the first part's hash, the parts, completing.
      const phase = (from: number | null, to: number | null) => (from === null || to === null ? "?" : (to - from).toFixed(0));
      console.log(
        `${name}: opening ${phase(start, sending)} ms, parts ${phase(sending, lastProgress)} ms, last part and completing ${phase(lastProgress, end)} ms`,
      );
      return end! - start!;
    }

    // The peer: the same file, chosen in an input of its own, sent in one
    // multipart request by XMLHttpRequest (with an upload listener, as the
    // engine's parts are), timed from the send to the answer.
    async function viaOneRequest(path: string, name: string): Promise<number> {
      await script(
        `document.getElementById("bench-input")?.remove();
         const input = Object.assign(document.createElement("input"), { type: "file", id: "bench-input", hidden: true });
         document.body.append(input);`,
      );
      await (await app.find("#bench-input")).sendKeys(path);
      const answer = await driver.executeAsyncScript<{ ms: number; status: number; text: string }>(
        `const [url, token, name, done] = arguments;
         const file = document.getElementById("bench-input").files[0];
         const form = new FormData();
         form.append("file", file, name);
         const request = new XMLHttpRequest();
         request.open("POST", url + "api/intakeUpload");
         request.setRequestHeader("Authorization", "Bearer " + token);
         request.setRequestHeader("X-Request-OS", "mesra");
         request.upload.onprogress = () => {};
         let start = 0;
         request.onload = () => done({ ms: performance.now() - start, status: request.status, text: request.responseText.slice(0, 300) });
         request.onerror = () => done({ ms: 0, status: 0, text: "network error" });
         start = performance.now();
         request.send(form);`,
        server.url,
        token,
        name,
      );
      if (answer.status !== 200) throw new Error(`the single request answered ${answer.status}: ${answer.text}`);
      return answer.ms;
    }

    // The server's row of the file: its size and its hash must be the file's.
    async function checkStored(name: string): Promise<void> {
      let row: IntakeRow | undefined;
      await waitFor(async () => {
        const files = (await server.post("api/intakeFetch", {}, token)).files as IntakeRow[];
        row = files.find((file) => file.intake_name === name);
        return row !== undefined && row.intake_sha256 !== undefined;
      }, 60000);
      if (row!.intake_size !== SIZE || row!.intake_sha256 !== sha256)
        throw new Error(`${name} arrived changed: ${JSON.stringify(row)}`);
    }

    const results = new Map<Way, { ms: number[]; growth: Record<string, Growth>[] }>(ways.map((way) => [way, { ms: [], growth: [] }]));
    for (let run = 1; run <= RUNS; run++) {
      for (const way of ways) {
        const name = `${way.split(/[ ,]/)[0]}-${run}.bin`;
        const path = join(dir, name);
        linkSync(payload, path);
        // The idle size right before the upload: after the previous upload's
        // processing and its tree reload.
        await new Promise((done) => setTimeout(done, 3000));
        const base = await idle(watched, SAMPLE_MS, 2000);
        const memory = watchMemory(watched, base, SAMPLE_MS);
        let growth: Record<string, Growth> = {};
        let ms: number;
        try {
          ms = way === "one request" ? await viaOneRequest(path, name) : await viaEngine(way, path, name);
        } finally {
          growth = memory.stop();
        }
        await checkStored(name);
        results.get(way)!.ms.push(ms);
        results.get(way)!.growth.push(growth);
        rmSync(path);
        console.log(`${name}: ${ms.toFixed(0)} ms, web +${growth.web!.rss.toFixed(0)} MiB, server +${growth.server!.rss.toFixed(0)} MiB`);
      }
    }

    const MB = (mib: number) => (mib * 1.048576).toFixed(1);
    const rate = (ms: number) => SIZE / 1e6 / (ms / 1000);
    const peak = (list: Record<string, Growth>[], name: string) => ({
      rss: Math.max(...list.map((g) => g[name]!.rss)),
      anon: Math.max(...list.map((g) => g[name]!.anon)),
    });
    const cell = (list: Record<string, Growth>[], name: string) => {
      const p = peak(list, name);
      return `${MB(p.rss)} (${MB(p.anon)})`;
    };
    printTable(
      `1 GiB to the demo server (time: median of ${RUNS} rounds; memory: largest peak growth over idle of all rounds, MB, resident (anonymous), sampled every ${SAMPLE_MS} ms)`,
      [
        ["way", "ms", "MB/s", "web", "network", "host", "server"],
        ...ways.map((way) => {
          const r = results.get(way)!;
          return [
            way,
            median(r.ms).toFixed(0),
            rate(median(r.ms)).toFixed(0),
            cell(r.growth, "web"),
            cell(r.growth, "network"),
            cell(r.growth, "host"),
            cell(r.growth, "server"),
          ];
        }),
      ],
    );
    if (!canDrop) console.log("dropped, in parts: not run (the host has no read_file_range yet; INTAKE_BENCH_DROP=1 forces it)");
    const single = rate(median(results.get("one request")!.ms));
    for (const way of ways.filter((w) => w !== "one request")) {
      const r = results.get(way)!;
      const web = peak(r.growth, "web").rss * 1.048576;
      const srv = peak(r.growth, "server").rss * 1.048576;
      console.log(`${way}: throughput against one request ${verdict(rate(median(r.ms)) / single, 0.8, false)}`);
      console.log(`${way}: web process growth ${web.toFixed(1)} MB (goal <= 128 MB: ${web <= 128 ? "met" : "NOT met"})`);
      console.log(`${way}: server growth ${srv.toFixed(1)} MB (goal <= 64 MB: ${srv <= 64 ? "met" : "NOT met"})`);
    }
  } finally {
    await app.close();
    await display.close();
    await server.close();
    rmSync(dataDir, { recursive: true, force: true });
    rmSync(dir, { recursive: true, force: true });
  }
});
