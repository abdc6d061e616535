// Typing into one card of a list of 1,000 order lines: the cards drawn again
// per keystroke and the time from each key to the next paint, with cards
// memoised (each draws again only when its own row changes) against the same
// list with memoisation off, in the same run, interleaved run by run. Runs in
// the real web view of the vantle executable, on the app's own page (the
// code built from bench/list-edit/ is run inside it, with the app's style
// sheets). Keys come one by one through WebDriver, each once the one before
// has been painted. Also prints the time to the first paint of the 1,000
// cards (and to the first frame that shows every one of them), where each
// key's time goes (until the frame that shows it starts, then that frame's
// own style, layout and paint), and the same keys typed into a list of 10
// cards: what a key costs this web view at all.
// `LIST_EDIT_CSS=<file>` adds a style sheet after the app's, to try rules.
//
//   npx vitest run --config bench/vitest.config.ts list-edit
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { it } from "vitest";

import { launchApp, repoRoot, startDisplay } from "../tests/e2e/harness";
import { buildPageCode } from "./inPage";
import { median, percentile, printTable, verdict } from "./report";

const RUNS = Number(process.env.BENCH_RUNS ?? 5);
const KEYS = 20;
const LINES = 1000;
const TEXT = "quick brown fox jump";
const FRAME_MS = 16;
/** Lines of the small list typed into the same way: what a key costs this web view at all. */
const FLOOR_LINES = 10;

it("typing into one card of 1,000 order lines: memoised cards against cards drawn every time", async () => {
  const { script, css } = await buildPageCode(join(repoRoot, "bench/list-edit/page.tsx"), "listEditBench");

  const display = await startDisplay();
  const app = await launchApp({ display });
  try {
    const { driver } = app;
    // Drawing 1,000 cards on a loaded machine can take seconds a step.
    await driver.manage().setTimeouts({ script: 120000 });
    await app.find("#root > *", 20000);
    await driver.executeScript(
      `const style = document.createElement("style"); style.textContent = arguments[0]; document.head.appendChild(style);`,
      css,
    );
    await driver.executeScript(script);
    await driver.wait(() => driver.executeScript("return Boolean(window.__listEditBench)"), 20000);

    if (process.env.LIST_EDIT_CSS) {
      // For trying style rules without a rebuild: a style sheet added after the app's.
      await driver.executeScript(
        `const style = document.createElement("style"); style.textContent = arguments[0]; document.head.appendChild(style);`,
        readFileSync(process.env.LIST_EDIT_CSS, "utf8"),
      );
    }

    type Mode = "memo" | "peer" | "floor";
    const modes: Mode[] = ["memo", "peer", "floor"];
    const none = (): Record<Mode, number[]> => ({ memo: [], peer: [], floor: [] });
    const samples = none();
    const frames = none();
    const renders = none();
    const firstPaint = none();
    const commits = none();
    const firstCommit = none();
    const wholePaint = none();
    let cards = 0;
    for (let run = 0; run <= RUNS; run++) {
      for (const mode of run % 2 ? modes : [...modes].reverse()) {
        const opened = await driver.executeAsyncScript<{ commit: number; paint: number; whole: number } | string>(
          `const [memo, lines, done] = arguments;
           window.__listEditBench.open(memo, lines).then(done, (e) => done(String(e)));`,
          mode !== "peer",
          mode === "floor" ? FLOOR_LINES : LINES,
        );
        if (typeof opened === "string") throw new Error(`opening the list: ${opened}`);
        const cells = await driver.findElements(By.css("#list-edit-bench input[aria-label=Description]"));
        const cell = cells[(run * 97 + 400) % cells.length];
        if (!cell) throw new Error("no description cell");
        // Scroll the list until the cell is the element at its own centre: runs of cards between here
        // and there are drawn only as they come near the view, which moves the cell as it goes.
        const placed = await driver.executeAsyncScript<boolean>(
          `const [cell, done] = arguments;
           const list = document.getElementById("list-edit-bench");
           let tries = 0;
           const step = () => {
             const box = cell.getBoundingClientRect();
             const centre = [box.x + box.width / 2, box.y + box.height / 2];
             if (document.elementFromPoint(centre[0], centre[1]) === cell) return done(true);
             if (++tries > 20) return done(false);
             list.scrollTop += centre[1] - list.clientHeight / 2;
             requestAnimationFrame(() => requestAnimationFrame(step));
           };
           step();`,
          cell,
        );
        if (!placed) throw new Error(`${mode}, run ${run}: the description cell never came into view`);
        await cell.click();
        for (let key = 0; key < KEYS; key++) {
          await cell.sendKeys(TEXT[key % TEXT.length] ?? "x");
          await driver.executeAsyncScript(
            `const [count, done] = arguments; window.__listEditBench.painted(count).then(done, done);`,
            key + 1,
          );
        }
        const result = await driver.executeScript<{
          samples: number[];
          frames: number[];
          renders: number[];
          commits: number[];
          cards: number;
        }>(
          "return window.__listEditBench.results()",
        );
        if (mode !== "floor") cards = result.cards;
        if (run === 0) continue; // the first round warms both
        firstPaint[mode].push(opened.paint);
        firstCommit[mode].push(opened.commit);
        wholePaint[mode].push(opened.whole);
        samples[mode].push(...result.samples);
        frames[mode].push(...result.frames);
        renders[mode].push(...result.renders);
        commits[mode].push(...result.commits);
      }
    }
    await driver.executeScript("window.__listEditBench.close()");

    const p50 = { memo: median(samples.memo), peer: median(samples.peer) };
    const p95 = { memo: percentile(samples.memo, 0.95), peer: percentile(samples.peer, 0.95) };
    const both = (values: number[]) => `${median(values).toFixed(2)} / ${percentile(values, 0.95).toFixed(2)} ms`;
    // The frame's own work: from the start of the frame that shows a key until after its paint.
    const rendering = (mode: Mode) => samples[mode].map((sample, index) => sample - (frames[mode][index] ?? 0));
    const perKey = (mode: Mode) => `${median(renders[mode])} (max ${Math.max(...renders[mode])})`;
    printTable(
      `typing into one card of ${cards} order lines, key to paint (${KEYS} keys a run, ${RUNS} runs a mode, interleaved)`,
      [
        ["", "memoised cards", "every card drawn", "ratio"],
        ["keys timed", String(samples.memo.length), String(samples.peer.length), ""],
        ["cards drawn per key, median", perKey("memo"), perKey("peer"), `goal 1: ${Math.max(...renders.memo) <= 1 ? "met" : "NOT met"}`],
        [
          "key to the change's commit, p50 / p95",
          `${median(commits.memo).toFixed(2)} / ${percentile(commits.memo, 0.95).toFixed(2)} ms`,
          `${median(commits.peer).toFixed(2)} / ${percentile(commits.peer, 0.95).toFixed(2)} ms`,
          "",
        ],
        ["key to paint, p50", `${p50.memo.toFixed(2)} ms`, `${p50.peer.toFixed(2)} ms`, (p50.memo / p50.peer).toFixed(2) + "x"],
        ["key to paint, p95", `${p95.memo.toFixed(2)} ms`, `${p95.peer.toFixed(2)} ms`, verdict(p95.memo / p95.peer, 0.2)],
        ["p95 within a frame", `goal < ${FRAME_MS} ms: ${p95.memo < FRAME_MS ? "met" : "NOT met"}`, "", ""],
        ["key to the frame's start, p50 / p95", both(frames.memo), both(frames.peer), ""],
        ["frame start to after its paint, p50 / p95", both(rendering("memo")), both(rendering("peer")), ""],
        [
          `${FLOOR_LINES} cards (the floor): key to paint, frame start to paint`,
          both(samples.floor),
          both(rendering("floor")),
          "",
        ],
        [
          "first commit of the list (React), median",
          `${median(firstCommit.memo).toFixed(1)} ms`,
          `${median(firstCommit.peer).toFixed(1)} ms`,
          "",
        ],
        [
          "first paint of the list, median",
          `${median(firstPaint.memo).toFixed(1)} ms`,
          `${median(firstPaint.peer).toFixed(1)} ms`,
          `goal <= 500 ms: ${median(firstPaint.memo) <= 500 ? "met" : "NOT met"}`,
        ],
        [
          "first paint showing every card, median",
          `${median(wholePaint.memo).toFixed(1)} ms`,
          `${median(wholePaint.peer).toFixed(1)} ms`,
          "",
        ],
      ],
    );
  } finally {
    await app.close();
    await display.close();
  }
});
