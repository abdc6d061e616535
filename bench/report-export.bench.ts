// Report export from the real executable against img2pdf: the seeded order
// register (20 pages or more) exported by clicking Export through WebDriver,
// the save panel answered by the automation hook (VANTLE_TEST_SAVE_DIR);
// then img2pdf on the same page images, taken from the written PDF with
// pdfimages. Prints the pages, the export's total time and its phases
// (rendering the pages in the web view; handing the images over and writing
// the PDF), img2pdf's time and the ratio, and the peak memory of the app's
// processes above idle during the export beside img2pdf's peak. Each page
// image goes to the host as soon as it is rendered, while the next page
// renders; "handing over" is the time those hand-overs took (overlapped with
// rendering) and "writing" the command's own time.
//
//   npx vitest run --config bench/vitest.config.ts report-export
import { spawnSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { it } from "vitest";

import { signedInApp, startStack } from "../tests/e2e/harness";
import { printTable, verdict } from "./report";

/** Resident memory (MB) of the processes started for `dataDir`: the app and its web view's processes. */
function appMemoryMb(dataDir: string): number {
  const parents = new Map<number, number>();
  const roots: number[] = [];
  const rss = new Map<number, number>();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const status = readFileSync(`/proc/${name}/status`, "utf8");
      const pid = Number(name);
      parents.set(pid, Number(/^PPid:\s+(\d+)/m.exec(status)?.[1] ?? 0));
      rss.set(pid, Number(/^VmRSS:\s+(\d+)/m.exec(status)?.[1] ?? 0));
      const args = readFileSync(`/proc/${name}/cmdline`, "utf8").split("\0");
      if (args.includes("--automation") && args.includes(dataDir)) roots.push(pid);
    } catch {
      // ended meanwhile
    }
  }
  const inTree = (pid: number): boolean => {
    for (let at = pid, hops = 0; at > 1 && hops < 20; at = parents.get(at) ?? 0, hops++) {
      if (roots.includes(at)) return true;
    }
    return false;
  };
  let kb = 0;
  for (const [pid, value] of rss) if (inTree(pid)) kb += value;
  return kb / 1024;
}

it("report export of the order register against img2pdf", async () => {
  const out = mkdtempSync(join(tmpdir(), "vantle-bench-export-"));
  const stack = await startStack();
  const app = await signedInApp(stack, { env: { VANTLE_TEST_SAVE_DIR: out } });
  try {
    const { driver } = app;
    await (await app.find("button[aria-label='Lookup menu']", 20000)).click();
    const panel = await app.find(".lk-menu__panel");
    await (await panel.findElement(By.xpath(".//button[text()='Order register']"))).click();
    const win = "[data-window-id='report-order_register-']";
    await driver.wait(
      async () => (await driver.executeScript<number>(`return document.querySelectorAll("${win} .report-page").length`)) >= 20,
      60000,
    );
    const pages = await driver.executeScript<number>(`return document.querySelectorAll("${win} .report-page").length`);
    await driver.sleep(2000);
    const idle = appMemoryMb(app.dataDir);
    let peak = idle;
    const sampler = setInterval(() => {
      peak = Math.max(peak, appMemoryMb(app.dataDir));
    }, 100);
    const start = performance.now();
    await driver.executeScript(`performance.clearMarks(); performance.clearMeasures(); document.querySelector("${win} button[data-report-export]").click()`);
    await driver.wait(async () => readdirSync(out).some((f) => f.endsWith(".pdf")), 600000);
    await driver.wait(
      async () =>
        (await driver.executeScript<string>(`return document.querySelector("${win} button[data-report-export]").textContent`)) ===
        "Export",
      600000,
    );
    const totalMs = performance.now() - start;
    clearInterval(sampler);
    const marks = await driver.executeScript<Record<string, number>>(
      "return Object.fromEntries(performance.getEntriesByType('mark').map((m) => [m.name, m.startTime]))",
    );
    const handOvers = await driver.executeScript<number[]>(
      "return performance.getEntriesByName('report-export:hand').map((m) => m.duration)",
    );
    const at = (name: string) => marks[`report-export:${name}`] ?? NaN;
    const renderMs = at("rendered") - at("start");
    const handMs = handOvers.reduce((sum, ms) => sum + ms, 0);
    const lastHandMs = at("handed") - at("rendered");
    const writeMs = at("written") - at("handed");

    const pdf = join(out, readdirSync(out).find((f) => f.endsWith(".pdf")) ?? "");
    const images = join(out, "images");
    spawnSync("mkdir", ["-p", images]);
    spawnSync("pdfimages", ["-png", pdf, join(images, "p")]);
    const files = readdirSync(images).sort().map((f) => join(images, f));
    const theirStart = performance.now();
    const run = spawnSync("/usr/bin/time", ["-f", "%M", "img2pdf", "-o", join(out, "img2pdf.out"), ...files], { encoding: "utf8" });
    const theirMs = performance.now() - theirStart;
    const theirPeak = Number(run.stderr.trim().split("\n").at(-1)) / 1024;
    const above = peak - idle;
    printTable(`order register export (${pages} pages; ${files.length} page images)`, [
      ["", "vantle", "img2pdf", "ratio"],
      ["total", `${(totalMs / 1000).toFixed(1)} s`, `${(theirMs / 1000).toFixed(1)} s`, verdict(totalMs / theirMs, 2)],
      ["rendering", `${(renderMs / 1000).toFixed(1)} s (${(renderMs / pages).toFixed(0)} ms/page)`, "", ""],
      [
        "handing over",
        `${(handMs / 1000).toFixed(1)} s beside rendering (${(handMs / Math.max(1, handOvers.length)).toFixed(0)} ms/page; last ${lastHandMs.toFixed(0)} ms)`,
        "",
        "",
      ],
      ["writing the PDF", `${(writeMs / 1000).toFixed(1)} s`, "", ""],
      ["peak memory", `${above.toFixed(0)} MB above idle (${idle.toFixed(0)} MB)`, `${theirPeak.toFixed(0)} MB`, verdict(above / theirPeak, 1.5)],
    ]);
  } finally {
    await app.close();
    await stack.close();
    rmSync(out, { recursive: true, force: true });
  }
});
