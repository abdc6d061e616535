// Bytes through the bridge: read_file_bytes of a 64 MiB file against a fetch
// of the same bytes from a loopback HTTP server, both timed inside the page
// until the caller holds a byte array.
//
//   npx vitest run --config bench/vitest.config.ts bytes
import { randomBytes } from "node:crypto";
import { createReadStream, mkdtempSync, rmSync, statSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { it } from "vitest";

import { answerFileDialog, launchApp, startDisplay } from "../tests/e2e/harness";
import { median, printTable, verdict } from "./report";

const SIZE = 64 * 1024 * 1024;
const RUNS = Number(process.env.BENCH_RUNS ?? 5);

it("read_file_bytes against fetch of the same 64 MiB", async () => {
  const dir = mkdtempSync(join(tmpdir(), "vantle-bench-bytes-"));
  const file = join(dir, "payload.bin");
  const payload = randomBytes(SIZE);
  writeFileSync(file, payload);
  // A sum of every 4096th byte, taken in the page after timing, shows the bytes
  // are the file's and not just the right number of them.
  const STRIDE = 4096;
  let expectedProbe = 0;
  for (let i = 0; i < SIZE; i += STRIDE) expectedProbe += payload[i];
  const server = createServer((req, res) => {
    res.writeHead(200, {
      "Content-Type": "application/octet-stream",
      "Content-Length": statSync(file).size,
      "Access-Control-Allow-Origin": "*",
    });
    createReadStream(file).pipe(res);
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const address = server.address();
  const url = `http://127.0.0.1:${typeof address === "object" && address ? address.port : 0}/payload.bin`;

  const display = await startDisplay({ windowManager: true });
  const app = await launchApp({ display });
  try {
    const picked = app.invoke("pick_files");
    await answerFileDialog(display, file);
    const answer = await picked;
    if (!answer.ok) throw new Error(`pick_files failed: ${answer.error}`);

    // Each sample: milliseconds until the page holds a Uint8Array of all bytes.
    const sample = (kind: "bridge" | "fetch") =>
      app.driver.executeAsyncScript(
        `const [kind, path, url, size, stride, expected, done] = arguments;
         const start = performance.now();
         const get = kind === "bridge"
           ? window.__VANTLE__.invoke("read_file_bytes", { path })
           : fetch(url).then((r) => r.arrayBuffer()).then((b) => new Uint8Array(b));
         get.then((bytes) => {
           const ms = performance.now() - start;
           if (!(bytes instanceof Uint8Array) || bytes.length !== size) return done("wrong size " + bytes.length);
           let probe = 0;
           for (let i = 0; i < size; i += stride) probe += bytes[i];
           done(probe === expected ? ms : "wrong bytes");
         }, (e) => done("failed: " + e));`,
        kind,
        file,
        url,
        SIZE,
        STRIDE,
        expectedProbe,
      ) as Promise<number | string>;

    const times = { bridge: [] as number[], fetch: [] as number[] };
    for (let run = 0; run <= RUNS; run++) {
      for (const kind of ["bridge", "fetch"] as const) {
        const ms = await sample(kind);
        if (typeof ms !== "number") throw new Error(`${kind}: ${ms}`);
        if (run > 0) times[kind].push(ms); // the first round warms both paths
      }
    }
    const mbps = (ms: number) => SIZE / 1e6 / (ms / 1000);
    const bridge = median(times.bridge);
    const fetched = median(times.fetch);
    printTable(`64 MiB into a page byte array (median of ${RUNS} runs)`, [
      ["path", "ms", "MB/s"],
      ["read_file_bytes", bridge.toFixed(0), mbps(bridge).toFixed(0)],
      ["fetch (loopback HTTP)", fetched.toFixed(0), mbps(fetched).toFixed(0)],
    ]);
    console.log(`read_file_bytes throughput: ${mbps(bridge).toFixed(0)} MB/s (goal >= 100 MB/s: ${mbps(bridge) >= 100 ? "met" : "NOT met"})`);
    console.log(`time against fetch: ${verdict(bridge / fetched, 1.5)}`);
  } finally {
    await app.close();
    await display.close();
    server.close();
    rmSync(dir, { recursive: true, force: true });
  }
});
