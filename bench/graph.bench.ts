// The graph tool's diagram against d3-force with a canvas drawn by hand: a
// relationship graph of 500 nodes and 699 edges (one centre, 12 groups, 487
// records of which 200 sit in two groups), from the groups' data until the
// first frame that shows it. The diagram is the tool's own (its node and
// edge building, cytoscape with fcose as the tool lays it out); the peer
// runs the link, many-body and centre forces for 300 ticks and draws the
// same nodes and edges on a canvas. Both run in the real web view of the
// vantle executable, inside the app's own page (the window goes to no
// other), run by run interleaved.
//
//   npx vitest run --config bench/vitest.config.ts graph
import { join } from "node:path";
import { it } from "vitest";

import { launchApp, repoRoot, startDisplay } from "../tests/e2e/harness";
import { buildPageCode } from "./inPage";
import { median, printTable, verdict } from "./report";

const RUNS = Number(process.env.BENCH_RUNS ?? 7);
const WARM_UP = 2;

type Kind = "diagram" | "peer";
interface Run {
  ms: number;
  layoutMs?: number;
  nodes: number;
  edges: number;
}

it("the graph diagram (cytoscape + fcose) against d3-force on a hand-drawn canvas: data to first frame", async () => {
  const { script: code } = await buildPageCode(join(repoRoot, "bench/graph/page.ts"), "graphBench");

  const display = await startDisplay();
  const app = await launchApp({ display });
  try {
    const { driver } = app;
    await app.find("#root > *", 20000);
    await driver.executeScript(code);
    await driver.wait(() => driver.executeScript("return Boolean(window.__graphBench)"), 20000);
    const run = async (kind: Kind): Promise<Run> => {
      const result = await driver.executeAsyncScript<Run | string>(
        `const [kind, done] = arguments;
         window.__graphBench.run(kind).then(done, (e) => done(String(e)));`,
        kind,
      );
      if (typeof result === "string") throw new Error(`${kind}: ${result}`);
      return result;
    };
    for (let i = 0; i < WARM_UP; i++) {
      await run("diagram");
      await run("peer");
    }
    const times: Record<Kind, number[]> = { diagram: [], peer: [] };
    const layouts: number[] = [];
    let shape: Record<Kind, Run | undefined> = { diagram: undefined, peer: undefined };
    for (let i = 0; i < RUNS; i++) {
      const order: Kind[] = i % 2 ? ["diagram", "peer"] : ["peer", "diagram"];
      for (const kind of order) {
        const result = await run(kind);
        times[kind].push(result.ms);
        if (result.layoutMs !== undefined) layouts.push(result.layoutMs);
        shape = { ...shape, [kind]: result };
      }
    }
    const mid = { diagram: median(times.diagram), peer: median(times.peer) };
    const size = (kind: Kind) => `${shape[kind]?.nodes ?? "?"} nodes / ${shape[kind]?.edges ?? "?"} edges`;
    printTable(
      `relationship graph: data to first drawn frame (${RUNS} runs each, interleaved, after ${WARM_UP} to warm up)`,
      [
        ["", "cytoscape + fcose", "d3-force + canvas", "ratio"],
        ["graph", size("diagram"), size("peer"), ""],
        ["median", `${mid.diagram.toFixed(1)} ms`, `${mid.peer.toFixed(1)} ms`, verdict(mid.diagram / mid.peer, 2)],
        ["of it laid out (median)", `${median(layouts).toFixed(1)} ms`, "", ""],
        ["min", `${Math.min(...times.diagram).toFixed(1)} ms`, `${Math.min(...times.peer).toFixed(1)} ms`, ""],
        ["max", `${Math.max(...times.diagram).toFixed(1)} ms`, `${Math.max(...times.peer).toFixed(1)} ms`, ""],
        ["under 1 s", `goal < 1000 ms: ${mid.diagram < 1000 ? "met" : "NOT met"}`, "", ""],
      ],
    );
  } finally {
    await app.close();
    await display.close();
  }
});
