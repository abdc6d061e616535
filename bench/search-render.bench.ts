// The top-bar search's panel drawing an answer of 20 hits with highlights,
// from the moment the answer resolves until the frame showing it has been
// painted, over 200 answers, against a hand-built DOM list of the same hits
// (same classes and markup) in the same page, in batches interleaved run by
// run. Runs in the real web view of the vantle executable: the window stays
// on the app's own page (it goes to no other), so the code built from
// bench/search-render/ is run inside that page, with the app's style sheet.
//
//   npx vitest run --config bench/vitest.config.ts search-render
import { join } from "node:path";
import { it } from "vitest";

import { launchApp, repoRoot, startDisplay } from "../tests/e2e/harness";
import { buildPageCode } from "./inPage";
import { median, percentile, printTable, verdict } from "./report";

const ANSWERS = Number(process.env.BENCH_RUNS ?? 200);
const BATCH = 20;
const WARM_UP = 20;
const FRAME_MS = 16.7;


it("the top-bar search panel against a hand-built list: answer to paint", async () => {
  const { script: code } = await buildPageCode(join(repoRoot, "bench/search-render/page.tsx"), "searchRenderBench");

  const display = await startDisplay();
  const app = await launchApp({ display });
  try {
    const { driver } = app;
    await app.find("#root > *", 20000);
    await driver.executeScript(code);
    await driver.wait(() => driver.executeScript("return Boolean(window.__searchBench)"), 20000);
    type Kind = "search" | "peer";
    const batch = async (kind: Kind, answers: number) => {
      const times = await driver.executeAsyncScript<number[] | string>(
        `const [kind, answers, done] = arguments;
         window.__searchBench.run(kind, answers).then(done, (e) => done(String(e)));`,
        kind,
        answers,
      );
      if (typeof times === "string") throw new Error(`${kind}: ${times}`);
      return times;
    };
    await batch("search", WARM_UP);
    await batch("peer", WARM_UP);
    const times: Record<Kind, number[]> = { search: [], peer: [] };
    for (let done = 0, turn = 0; done < ANSWERS; done += BATCH, turn++) {
      const size = Math.min(BATCH, ANSWERS - done);
      const order: Kind[] = turn % 2 ? ["search", "peer"] : ["peer", "search"];
      for (const kind of order) times[kind].push(...(await batch(kind, size)));
    }
    const p50 = { search: median(times.search), peer: median(times.peer) };
    const p95 = { search: percentile(times.search, 0.95), peer: percentile(times.peer, 0.95) };
    printTable(
      `top-bar search panel against a hand-built DOM list (${ANSWERS} answers of 20 hits each, answer resolved to frame painted)`,
      [
        ["", "top-bar search", "hand-built list", "ratio"],
        ["p50", `${p50.search.toFixed(2)} ms`, `${p50.peer.toFixed(2)} ms`, (p50.search / p50.peer).toFixed(2) + "x"],
        ["p95", `${p95.search.toFixed(2)} ms`, `${p95.peer.toFixed(2)} ms`, verdict(p95.search / p95.peer, 1.5)],
        ["max", `${Math.max(...times.search).toFixed(2)} ms`, `${Math.max(...times.peer).toFixed(2)} ms`, ""],
        [
          "p95 within one frame",
          `goal <= ${FRAME_MS} ms: ${p95.search <= FRAME_MS ? "met" : "NOT met"}`,
          "",
          "",
        ],
      ],
    );
  } finally {
    await app.close();
    await display.close();
  }
});
