// The location map's dots: 10,000 points in one unclustered source drawn as
// one circle layer with the dots' paint, panned by a fixed step every frame
// for 5 s, in the real web view of the vantle executable (inside the app's
// own page). Peers in the same run: the same points as DOM markers panned the
// same way, and an empty animation-frame loop (the display rate).
//
//   npx vitest run --config bench/vitest.config.ts map
//
// MAP_BENCH_DMABUF=1 runs a second round with the web view's default
// (DMA-BUF) renderer instead of the one the journeys use; MAP_BENCH_SHOT=FILE
// keeps a screenshot of the layer run; MAP_BENCH_TRIAL='{"options":{...},"points":N}'
// adds map options or changes the number of points, to try a change first.
import { readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { it } from "vitest";

import { launchApp, repoRoot, startDisplay } from "../tests/e2e/harness";
import { buildPageCode } from "./inPage";
import { printTable, verdict } from "./report";

const DURATION_MS = 5000;

type Kind = "layer" | "markers" | "raf";
interface Run {
  frames: number;
  fps: number;
  p95: number;
  drawn: number;
  workers: string[];
}

function packedWorker(): string {
  const name = readdirSync(join(repoRoot, "build/ui/assets")).find((file) => /^maplibre-gl-worker-.*\.mjs$/.test(file));
  if (!name) throw new Error("no packed map worker in build/ui/assets: run make build");
  return `vantle://app/assets/${name}`;
}

async function round(label: string, env: Record<string, string>, code: string): Promise<void> {
  const display = await startDisplay();
  const app = await launchApp({ display, env });
  try {
    const { driver } = app;
    await app.find("#root > *", 20000);
    await driver.executeScript(code);
    await driver.wait(() => driver.executeScript("return Boolean(window.__mapBench)"), 20000);
    await driver.manage().setTimeouts({ script: 240000 });
    const run = async (kind: Kind): Promise<Run> => {
      const result = await driver
        .executeAsyncScript<Run | string>(
        `const [kind, worker, ms, trial, done] = arguments;
         window.__mapBench.run(kind, worker, ms, trial).then(done, (e) => done(String(e && e.stack || e)));`,
        kind,
        packedWorker(),
        DURATION_MS,
        JSON.parse(process.env.MAP_BENCH_TRIAL ?? "{}") as unknown,
        )
        .catch(async (error: unknown) => {
          const seen = await driver.executeScript<string[]>("return window.__mapBenchState");
          throw new Error(`${kind}: ${String(error)}\n${seen.join("\n")}`);
        });
      if (typeof result === "string") throw new Error(`${kind}: ${result}`);
      return result;
    };
    const raf = await run("raf");
    const layer = await run("layer");
    console.log(`${label}: raf ${raf.fps.toFixed(1)} fps; layer ${layer.fps.toFixed(1)} fps, p95 ${layer.p95.toFixed(1)} ms, ${String(layer.drawn)} drawn; workers ${layer.workers.join(", ")}`);
    if (process.env.MAP_BENCH_SHOT) {
      writeFileSync(process.env.MAP_BENCH_SHOT.replace(/(\.png)?$/, `-${label}.png`), await driver.takeScreenshot(), "base64");
    }
    await driver.executeScript("window.__mapBench.clear()");
    const markers = await run("markers");
    const ms = (r: Run) => `${r.fps.toFixed(1)} fps, p95 ${r.p95.toFixed(1)} ms`;
    printTable(`map: 10,000 points panned ${String(DURATION_MS / 1000)} s (${label})`, [
      ["", "frames a second, p95 frame time", "drawn", "ratio to the display rate"],
      ["circle layer", ms(layer), `${String(layer.drawn)} dots`, verdict(layer.fps / raf.fps, 0.9, false)],
      ["DOM markers", ms(markers), `${String(markers.drawn)} markers`, `${(markers.fps / raf.fps).toFixed(2)}x`],
      ["empty frame loop", ms(raf), "", "1.00x"],
      ["layer / markers", `${(layer.fps / markers.fps).toFixed(2)}x`, "", ""],
      ["renderer worker from", layer.workers.join(", ") || "(none started)", "", ""],
    ]);
  } finally {
    await app.close();
    await display.close();
  }
}

it("the map's dot layer against DOM markers and the display rate: panning 10,000 points", async () => {
  const { script: code } = await buildPageCode(join(repoRoot, "bench/map/page.ts"), "mapBench");
  await round("WEBKIT_DISABLE_DMABUF_RENDERER=1", { WEBKIT_DISABLE_DMABUF_RENDERER: "1" }, code);
  if (process.env.MAP_BENCH_DMABUF === "1") {
    await round("default renderer (DMA-BUF)", { WEBKIT_DISABLE_DMABUF_RENDERER: "0" }, code);
  }
});
