// Typing into a 50-field record with drafts on against drafts off, in the
// same run, interleaved run by run: the time from each key's keydown to the
// first moment after the frame that shows it. Runs in the real web view of
// the vantle executable, on the app's own page (the bench page from
// bench/drafts/ is injected there, so drafts reach the host through the
// bridge's `drafts_write` as in the app). Keys come one by one through
// WebDriver, each once the one before has been painted (about 20 a second
// here, a fast typist's pace); with drafts on, a draft is written about once
// a second while typing.
//
//   npx vitest run --config bench/vitest.config.ts drafts
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { it } from "vitest";

import { launchApp, repoRoot, startDisplay } from "../tests/e2e/harness";
import { buildPageCode } from "./inPage";
import { median, percentile, printTable, verdict } from "./report";

const RUNS = Number(process.env.BENCH_RUNS ?? 7);
const KEYS = Number(process.env.BENCH_KEYS ?? 80);
const TEXT = "the quick brown fox jumps over the lazy dog ";

function mean(values: number[]): number {
  return values.reduce((sum, value) => sum + value, 0) / values.length;
}


it("typing into a 50-field record: drafts on against drafts off", async () => {
  const { script } = await buildPageCode(join(repoRoot, "bench/drafts/page.tsx"), "draftsBench");

  const display = await startDisplay();
  const app = await launchApp({ display });
  try {
    const { driver } = app;
    await app.find("input[name=email]", 20000);
    await driver.executeScript(script);
    await driver.wait(() => driver.executeScript("return Boolean(window.__draftsBench)"), 20000);

    type Mode = "on" | "off";
    const modes: Mode[] = ["on", "off"];
    const samples: Record<Mode, number[]> = { on: [], off: [] };
    const writes: Record<Mode, number> = { on: 0, off: 0 };
    const tasks: number[] = [];
    // Each round's median per mode: the rounds' ratios cancel the load that
    // other work puts on the machine from one round to the next.
    const rounds: Record<Mode, number[]> = { on: [], off: [] };
    for (let run = 0; run <= RUNS; run++) {
      for (const mode of run % 2 ? modes : [...modes].reverse()) {
        const opened = await driver.executeAsyncScript<string>(
          `const [drafts, done] = arguments;
           window.__draftsBench.open(drafts).then(() => done("ok"), (e) => done(String(e)));`,
          mode === "on",
        );
        if (opened !== "ok") throw new Error(`opening the record: ${opened}`);
        const field = await driver.findElement(By.css(`#drafts-bench input[data-field=field_${(run * 7) % 50}]`));
        await field.click();
        // Each key waits for the one before to be painted, so that no key
        // waits behind another: each time is one key's own.
        for (let key = 0; key < KEYS; key++) {
          await field.sendKeys(TEXT[key % TEXT.length] ?? "x");
          await driver.executeAsyncScript(
            `const [count, done] = arguments; window.__draftsBench.painted(count).then(done, done);`,
            key + 1,
          );
        }
        const result = await driver.executeScript<{ samples: number[]; writes: number; tasks: number[] }>(
          "return window.__draftsBench.results()",
        );
        if (run === 0) continue; // the first round warms both
        samples[mode].push(...result.samples);
        rounds[mode].push(median(result.samples));
        writes[mode] += result.writes;
        tasks.push(...result.tasks);
      }
    }
    await driver.executeAsyncScript(`const done = arguments[0]; window.__draftsBench.close().then(done, done);`);

    const on = median(samples.on);
    const off = median(samples.off);
    const p95On = percentile(samples.on, 0.95);
    const p95Off = percentile(samples.off, 0.95);
    printTable(
      `typing into a 50-field record, key to paint (${KEYS} keys a run, ${RUNS} runs a mode, interleaved)`,
      [
        ["", "drafts on", "drafts off", "ratio"],
        ["keys timed", String(samples.on.length), String(samples.off.length), ""],
        ["drafts written", String(writes.on), String(writes.off), ""],
        ["key to paint, mean", `${mean(samples.on).toFixed(2)} ms`, `${mean(samples.off).toFixed(2)} ms`, verdict(mean(samples.on) / mean(samples.off), 1.1)],
        ["key to paint, median", `${on.toFixed(2)} ms`, `${off.toFixed(2)} ms`, verdict(on / off, 1.1)],
        ["draft task on the page's thread, median / max", `${median(tasks).toFixed(2)} / ${Math.max(...tasks).toFixed(2)} ms`, "", ""],
        ["key to paint, median of the rounds' ratios", "", "", verdict(median(rounds.on.map((on, i) => on / (rounds.off[i] ?? NaN))), 1.1)],
        ["key to paint, 95th percentile", `${p95On.toFixed(2)} ms`, `${p95Off.toFixed(2)} ms`, verdict(p95On / p95Off, 1.1)],
      ],
    );
  } finally {
    await app.close();
    await display.close();
  }
});
