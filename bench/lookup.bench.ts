// The lookup table against TanStack Table + TanStack Virtual drawing the
// same columns, cells and classes in the same page, interleaved run by run:
// the first rows of a page of 1,000 and of 100,000 rows (from the page's
// answer until laid out), and scrolling those pages 2,000 px a frame
// (frames that show no row, frames with a gap, and frame times). Runs in the
// real web view of the vantle executable: the window stays on the app's own
// page (it goes to no other), so the code built from bench/lookup/ runs
// inside that page, over the app's style sheet, with the lookup's own.
//
//   npx vitest run --config bench/vitest.config.ts lookup
import { join } from "node:path";
import { it } from "vitest";

import { launchApp, repoRoot, startDisplay } from "../tests/e2e/harness";
import { buildPageCode } from "./inPage";
import { median, percentile, printTable, verdict } from "./report";

const RUNS = Number(process.env.BENCH_RUNS ?? 7);
const SIZES = [1000, 100_000];
const SCROLL_FRAMES = 60;
const SCROLL_STEP = 2000;

interface ScrollSample {
  blank: number;
  gaps: number;
  frames: number[];
}


const count = (n: number) => n.toLocaleString("en-US");

it("the lookup table against TanStack Table + Virtual: first rows and scrolling", async () => {
  const { script: code, css } = await buildPageCode(join(repoRoot, "bench/lookup/page.tsx"), "lookupBench");

  const display = await startDisplay();
  const app = await launchApp({ display });
  try {
    const { driver } = app;
    await app.find("#root > *", 20000);
    await driver.executeScript(
      `const style = document.createElement("style");
       style.textContent = arguments[0];
       document.head.appendChild(style);`,
      css,
    );
    await driver.executeScript(code);
    await driver.wait(() => driver.executeScript("return Boolean(window.__lookupBench)"), 20000);
    type Kind = "lookup" | "peer";
    const kinds: Kind[] = ["lookup", "peer"];
    const page = async (kind: Kind, rows: number) => {
      const ms = await driver.executeAsyncScript<number | string>(
        `const [kind, rows, done] = arguments;
         window.__lookupBench.page(kind, rows).then(done, (e) => done(String(e)));`,
        kind,
        rows,
      );
      if (typeof ms !== "number") throw new Error(`${kind} page: ${ms}`);
      const drawn = await driver.executeScript<number>("return window.__lookupBench.drawnRows()");
      return { ms, drawn };
    };
    const scroll = async (kind: Kind, rows: number) => {
      const sample = await driver.executeAsyncScript<ScrollSample | string>(
        `const [kind, rows, frames, step, done] = arguments;
         window.__lookupBench.scroll(kind, rows, frames, step).then(done, (e) => done(String(e)));`,
        kind,
        rows,
        SCROLL_FRAMES,
        SCROLL_STEP,
      );
      if (typeof sample === "string") throw new Error(`${kind} scroll: ${sample}`);
      return sample;
    };

    const table: string[][] = [["", "lookup table", "TanStack Table + Virtual", "ratio"]];
    for (const rows of SIZES) {
      const times: Record<Kind, number[]> = { lookup: [], peer: [] };
      const drawn: Record<Kind, number> = { lookup: 0, peer: 0 };
      const scrolled: Record<Kind, ScrollSample> = {
        lookup: { blank: 0, gaps: 0, frames: [] },
        peer: { blank: 0, gaps: 0, frames: [] },
      };
      for (let run = 0; run <= RUNS; run++) {
        for (const kind of run % 2 ? kinds : [...kinds].reverse()) {
          const first = await page(kind, rows);
          const sample = await scroll(kind, rows);
          if (run === 0) continue; // the first round warms both
          times[kind].push(first.ms);
          drawn[kind] = first.drawn;
          scrolled[kind].blank += sample.blank;
          scrolled[kind].gaps += sample.gaps;
          scrolled[kind].frames.push(...sample.frames);
        }
      }
      const firstLookup = median(times.lookup);
      const firstPeer = median(times.peer);
      const frameLookup = median(scrolled.lookup.frames);
      const framePeer = median(scrolled.peer.frames);
      const p95Lookup = percentile(scrolled.lookup.frames, 0.95);
      const p95Peer = percentile(scrolled.peer.frames, 0.95);
      const sampled = SCROLL_FRAMES * RUNS;
      table.push(
        [`${count(rows)} rows: first rows laid out`, `${firstLookup.toFixed(1)} ms`, `${firstPeer.toFixed(1)} ms`, (firstLookup / firstPeer).toFixed(2) + "x"],
        [`${count(rows)} rows: rows drawn`, String(drawn.lookup), String(drawn.peer), ""],
        [`${count(rows)} rows: blank frames scrolling`, `${scrolled.lookup.blank} of ${sampled}`, `${scrolled.peer.blank} of ${sampled}`, `goal 0: ${scrolled.lookup.blank === 0 ? "met" : "NOT met"}`],
        [`${count(rows)} rows: frames with a gap`, `${scrolled.lookup.gaps} of ${sampled}`, `${scrolled.peer.gaps} of ${sampled}`, ""],
        [`${count(rows)} rows: frame time, median`, `${frameLookup.toFixed(1)} ms`, `${framePeer.toFixed(1)} ms`, verdict(frameLookup / framePeer, 1.0)],
        [`${count(rows)} rows: frame time, 95th percentile`, `${p95Lookup.toFixed(1)} ms`, `${p95Peer.toFixed(1)} ms`, (p95Lookup / p95Peer).toFixed(2) + "x"],
      );
    }
    printTable(
      `lookup table against TanStack Table + Virtual (first rows: median of ${RUNS} runs; scrolling ${SCROLL_STEP} px a frame, ${SCROLL_FRAMES} frames a run)`,
      table,
    );
  } finally {
    await app.close();
    await display.close();
  }
});
