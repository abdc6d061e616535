// A lookup page of 1,000 rows: the lookup table (React, with the session
// configuration and window placement behind it) against a table built by
// hand with the DOM in the same page, each timed from the page's answer
// until the browser has laid the rows out; and a pushed change of one row,
// redrawn by the lookup table against the same row redone by hand. Runs in
// the real web view of the vantle executable, on a page built from
// bench/lookup/ and served from loopback.
//
//   npx vitest run --config bench/vitest.config.ts lookup
import { createReadStream, mkdtempSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";
import react from "@vitejs/plugin-react";
import { build } from "vite";
import { it } from "vitest";

import { launchApp, repoRoot, startDisplay } from "../tests/e2e/harness";
import { median, printTable, verdict } from "./report";

const RUNS = Number(process.env.BENCH_RUNS ?? 7);
const TYPES: Record<string, string> = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".woff2": "font/woff2",
};

it("a lookup page of 1,000 rows against a hand-built DOM table", async () => {
  const outDir = mkdtempSync(join(tmpdir(), "vantle-bench-lookup-"));
  await build({
    configFile: false,
    root: join(repoRoot, "bench/lookup"),
    base: "./",
    logLevel: "warn",
    plugins: [react()],
    build: { outDir, emptyOutDir: true },
  });
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent((req.url ?? "/").split("?")[0] ?? "/"));
    const file = join(outDir, path === "/" ? "index.html" : path);
    if (!file.startsWith(outDir) || !statSync(file, { throwIfNoEntry: false })?.isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "Content-Type": TYPES[extname(file)] ?? "application/octet-stream" });
    createReadStream(file).pipe(res);
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const address = server.address();
  const url = `http://127.0.0.1:${typeof address === "object" && address ? address.port : 0}/index.html`;

  const display = await startDisplay();
  const app = await launchApp({ display });
  try {
    const { driver } = app;
    await driver.get(url);
    await driver.wait(() => driver.executeScript("return Boolean(window.__lookupBench)"), 20000);
    const page = (kind: "lookup" | "hand") =>
      driver.executeAsyncScript<number>(
        `const [kind, done] = arguments; window.__lookupBench.page(kind).then(done, (e) => done(String(e)));`,
        kind,
      );
    const refresh = (kind: "lookup" | "hand", samples: number) =>
      driver.executeAsyncScript<number[]>(
        `const [kind, samples, done] = arguments;
         window.__lookupBench.refresh(kind, samples).then(done, (e) => done(String(e)));`,
        kind,
        samples,
      );

    const times = { lookup: [] as number[], hand: [] as number[] };
    for (let run = 0; run <= RUNS; run++) {
      for (const kind of ["lookup", "hand"] as const) {
        const ms = await page(kind);
        if (typeof ms !== "number") throw new Error(`${kind}: ${String(ms)}`);
        if (run > 0) times[kind].push(ms); // the first round warms both
      }
    }
    const refreshed = { lookup: await refresh("lookup", 20), hand: await refresh("hand", 20) };
    for (const [kind, values] of Object.entries(refreshed)) {
      if (!Array.isArray(values)) throw new Error(`refresh ${kind}: ${String(values)}`);
    }

    const drawn = await driver.executeScript<number>("return window.__lookupBench.drawnRows()");
    const pageLookup = median(times.lookup);
    const pageHand = median(times.hand);
    const rowLookup = median(refreshed.lookup.slice(2));
    const rowHand = median(refreshed.hand.slice(2));
    printTable(`lookup page of 1,000 rows (median of ${RUNS} runs; row refresh median of 18)`, [
      ["", "lookup table", "hand-built DOM", "ratio"],
      ["page rendered and laid out", `${pageLookup.toFixed(1)} ms`, `${pageHand.toFixed(1)} ms`, verdict(pageLookup / pageHand, 1.5)],
      ["rows drawn of 1,000", String(drawn), "1000", ""],
      ["one pushed row", `${rowLookup.toFixed(2)} ms`, `${rowHand.toFixed(2)} ms`, (rowLookup / rowHand).toFixed(2) + "x"],
    ]);
  } finally {
    await app.close();
    await display.close();
    server.close();
    rmSync(outDir, { recursive: true, force: true });
  }
});
