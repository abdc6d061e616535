// Uploads: `upload_file` of a 256 MB file from the real executable (the file
// handed over through the file dialog) to the demo server's api/addFile,
// against `curl -F` of the same file to the same server in the same run. Time,
// and the peak memory growth during the upload of the app's processes (host,
// web and network process), of curl and of the server.
//
//   npx vitest run --config bench/vitest.config.ts upload
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { it } from "vitest";

import { answerFileDialog, launchApp, startDemoServer, startDisplay } from "../tests/e2e/harness";
import { appProcesses, serverProcess, writeRandomFile } from "./processes";
import { median, printTable, verdict } from "./report";

const SIZE = 256 * 1024 * 1024;
const RUNS = Number(process.env.BENCH_RUNS ?? 3);
const SAMPLE_MS = 20;

// Resident memory of one process, in KiB (0 once it has ended).
function rssKiB(pid: number): number {
  try {
    return Number(readFileSync(`/proc/${pid}/statm`, "utf8").split(" ")[1]) * 4;
  } catch {
    return 0;
  }
}

// Samples the summed resident memory of each group until stopped; answers
// each group's peak growth over its first sample, in MiB.
function watchMemory(groups: Record<string, number[]>): { stop(): Record<string, number> } {
  const total = (list: number[]) => list.reduce((sum, pid) => sum + rssKiB(pid), 0);
  const base = Object.fromEntries(Object.entries(groups).map(([name, list]) => [name, total(list)]));
  const peak = { ...base };
  const sample = () => {
    for (const [name, list] of Object.entries(groups)) peak[name] = Math.max(peak[name], total(list));
  };
  const timer = setInterval(sample, SAMPLE_MS);
  return {
    stop() {
      sample();
      clearInterval(timer);
      return Object.fromEntries(Object.keys(groups).map((name) => [name, (peak[name] - base[name]) / 1024]));
    },
  };
}

it("upload_file against curl -F of the same 256 MB", async () => {
  const dir = mkdtempSync(join(tmpdir(), "vantle-bench-upload-"));
  const file = join(dir, "payload.bin");
  writeRandomFile(file, SIZE);
  const dataDir = mkdtempSync(join(tmpdir(), "vantle-bench-upload-server-"));
  const server = await startDemoServer({ dataDir, args: ["--upload-limit-mb", "512"] });
  const serverPid = serverProcess(dataDir);
  const token = await server.signIn();
  const companies = (await server.post("api/searchMaster", { q: "*", entity: "company" }, token)).hits as { id: string }[];
  const fields = { folder_entity: "company", folder_document_id: companies[0].id };
  const url = `${server.url}api/addFile`;

  const display = await startDisplay({ windowManager: true });
  const app = await launchApp({ display });
  try {
    const picked = app.invoke("pick_files");
    await answerFileDialog(display, file);
    const answer = await picked;
    if (!answer.ok) throw new Error(`pick_files failed: ${answer.error}`);
    await app.driver.manage().setTimeouts({ script: 10 * 60 * 1000 });
    const groups = appProcesses(app.dataDir);
    if (groups.host.length !== 1 || groups.web.length === 0 || groups.network.length === 0)
      throw new Error(`the app's processes were not found: ${JSON.stringify(groups)}`);

    // One upload through the bridge, timed in the page; with the number of
    // progress events the page heard.
    const viaApp = async (uploadId: string) => {
      const memory = watchMemory({ ...groups, server: [serverPid] });
      const result = (await app.driver.executeAsyncScript(
        `const [args, done] = arguments;
         const host = window.__VANTLE__;
         const events = [];
         host.listen("upload:progress", (e) => {
           if (e.payload.uploadId === args.uploadId) events.push(performance.now());
         }).then((id) => {
           const start = performance.now();
           host.invoke("upload_file", args).then((answer) => {
             const ms = performance.now() - start;
             host.unlisten("upload:progress", id);
             done({ ms, status: answer.status, body: answer.body, events });
           }, (error) => done({ error: String(error) }));
         });`,
        { path: file, url, token, fields, fileName: "payload.bin", contentType: "application/octet-stream", uploadId },
      )) as { ms: number; status: number; body: string; events: number[] } | { error: string };
      const growth = memory.stop();
      if ("error" in result) throw new Error(`upload_file failed: ${result.error}`);
      if (result.status !== 200) throw new Error(`upload_file answered ${result.status}: ${result.body}`);
      // The most events heard within any one second.
      const busiest = Math.max(0, ...result.events.map((t) => result.events.filter((u) => u >= t && u < t + 1000).length));
      return { ms: result.ms, events: busiest, growth };
    };

    const viaCurl = async () => {
      const start = performance.now();
      const child = spawn(
        "curl",
        [
          "-sS", "-o", "/dev/null", "-w", "%{http_code}",
          "-H", `Authorization: Bearer ${token}`,
          "-F", `folder_entity=${fields.folder_entity}`,
          "-F", `folder_document_id=${fields.folder_document_id}`,
          "-F", `file=@${file};type=application/octet-stream;filename=payload.bin`,
          url,
        ],
        { stdio: ["ignore", "pipe", "pipe"] },
      );
      // curl's whole resident size counts as its growth.
      const memory = watchMemory({ curl: [child.pid!], server: [serverPid] });
      let out = "";
      child.stdout.on("data", (c: Buffer) => (out += c.toString()));
      child.stderr.on("data", (c: Buffer) => (out += c.toString()));
      const code = await new Promise<number | null>((done) => child.once("exit", done));
      const ms = performance.now() - start;
      const growth = memory.stop();
      if (code !== 0 || out.trim() !== "200") throw new Error(`curl failed (${code}): ${out}`);
      return { ms, growth };
    };

    const app_ = { ms: [] as number[], host: [] as number[], web: [] as number[], network: [] as number[], server: [] as number[], events: [] as number[] };
    const curl = { ms: [] as number[], curl: [] as number[], server: [] as number[] };
    for (let run = 0; run <= RUNS; run++) {
      const a = await viaApp(`bench-${run}`);
      const c = await viaCurl();
      // Memory counts every round, the first use included; time leaves out
      // the first round, which warms both paths.
      app_.events.push(a.events);
      for (const name of ["host", "web", "network", "server"] as const) app_[name].push(a.growth[name]);
      curl.curl.push(c.growth.curl);
      curl.server.push(c.growth.server);
      if (run === 0) continue;
      app_.ms.push(a.ms);
      curl.ms.push(c.ms);
    }
    const max = (values: number[]) => Math.max(...values);
    const mb = (value: number) => value.toFixed(1);
    const rate = (ms: number) => (SIZE / 1e6 / (ms / 1000)).toFixed(0);
    printTable(`256 MB to api/addFile (time: median of ${RUNS} runs after one to warm up; memory: largest peak growth of all, in MiB)`, [
      ["sender", "ms", "MB/s", "sender's processes", "server"],
      [
        "upload_file",
        median(app_.ms).toFixed(0),
        rate(median(app_.ms)),
        `host ${mb(max(app_.host))}, web ${mb(max(app_.web))}, network ${mb(max(app_.network))}`,
        mb(max(app_.server)),
      ],
      ["curl -F", median(curl.ms).toFixed(0), rate(median(curl.ms)), `curl ${mb(max(curl.curl))} (whole)`, mb(max(curl.server))],
    ]);
    console.log(`time against curl: ${verdict(median(app_.ms) / median(curl.ms), 1.2)}`);
    const under = (value: number) => `${mb(value)} MiB (goal < 32 MiB: ${value < 32 ? "met" : "NOT met"})`;
    for (const name of ["host", "web", "network", "server"] as const)
      console.log(`peak growth during upload_file, ${name}: ${under(max(app_[name]))}`);
    console.log(`progress events heard: at most ${max(app_.events)} within one second (goal <= 10)`);
  } finally {
    await app.close();
    await display.close();
    await server.close();
    rmSync(dataDir, { recursive: true, force: true });
    rmSync(dir, { recursive: true, force: true });
  }
});
