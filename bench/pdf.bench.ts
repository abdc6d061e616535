// Report PDF export against img2pdf: the same 1632 x 2112 PNG pages (the
// report view's pixel-ratio-2 Letter pages), with and without alpha, as 1, 10
// and 50 pages. vantle is timed through build/host/vantle_pdf_pages, which
// runs the export's document writing without the save panel; both run as
// fresh processes, so times include start-up, and peak memory is the
// process's maximum resident set (GNU time).
//
//   npx vitest run --config bench/vitest.config.ts pdf
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { it } from "vitest";

import { encodePng } from "../tests/e2e/images";
import { median, printTable, verdict } from "./report";

const RUNS = Number(process.env.BENCH_RUNS ?? 3);
const WIDTH = 1632;
const HEIGHT = 2112;
const COUNTS = [1, 10, 50];
const PAGE_MB = (WIDTH * HEIGHT * 3) / 1e6;
const TOOL = resolve(import.meta.dirname, "../build/host/vantle_pdf_pages");

// A report-like page: white paper, a title band, lines of "text", a table
// grid and a bar chart; `page` shifts the content so every page differs.
function reportPage(page: number, alpha: boolean): Buffer {
  const channels = alpha ? 4 : 3;
  const stride = WIDTH * channels + 1;
  const raw = Buffer.alloc(stride * HEIGHT);
  const put = (x: number, y: number, r: number, g: number, b: number) => {
    const i = y * stride + 1 + x * channels;
    raw[i] = r;
    raw[i + 1] = g;
    raw[i + 2] = b;
    if (alpha) raw[i + 3] = 255;
  };
  for (let y = 0; y < HEIGHT; y++) {
    for (let x = 0; x < WIDTH; x++) {
      // Transparent areas keep white colour values, as the page renders them.
      const i = y * stride + 1 + x * channels;
      raw[i] = raw[i + 1] = raw[i + 2] = 255;
      if (alpha) raw[i + 3] = 0;
    }
  }
  const rect = (x0: number, y0: number, w: number, h: number, r: number, g: number, b: number) => {
    for (let y = y0; y < Math.min(HEIGHT, y0 + h); y++) for (let x = x0; x < Math.min(WIDTH, x0 + w); x++) put(x, y, r, g, b);
  };
  rect(96, 96, 1440, 80, 30, 60, 120);
  for (let line = 0; line < 24; line++) {
    const y = 240 + line * 36;
    for (let word = 0; word < 14; word++) {
      const w = 40 + ((line * 7 + word * 13 + page * 5) % 60);
      rect(96 + word * 100, y, w, 18, 40, 40, 40);
    }
  }
  for (let r = 0; r <= 12; r++) rect(96, 1140 + r * 36, 1440, 2, 160, 160, 160);
  for (let c = 0; c <= 6; c++) rect(96 + c * 240, 1140, 2, 432, 160, 160, 160);
  for (let bar = 0; bar < 12; bar++) {
    const h = 60 + ((bar * 37 + page * 11) % 300);
    rect(120 + bar * 118, 2000 - h, 80, h, 40 + bar * 15, 120, 200 - bar * 10);
  }
  return encodePng(WIDTH, HEIGHT, raw, alpha);
}

interface Sample {
  ms: number;
  peakMb: number;
}
function measure(command: string, args: string[]): Sample {
  const start = performance.now();
  const run = spawnSync("/usr/bin/time", ["-f", "%M", command, ...args], { encoding: "utf8" });
  const ms = performance.now() - start;
  if (run.status !== 0) throw new Error(`${command} failed: ${run.stderr}`);
  const lines = run.stderr.trim().split("\n");
  return { ms, peakMb: Number(lines[lines.length - 1]) / 1024 };
}

it("report PDF export against img2pdf", () => {
  const dir = mkdtempSync(join(tmpdir(), "vantle-bench-pdf-"));
  try {
    const rows: (string | number)[][] = [
      ["pages", "alpha", "vantle ms/page", "img2pdf ms/page", "time ratio", "vantle peak MB", "img2pdf peak MB", "memory ratio"],
    ];
    const verdicts: string[] = [];
    for (const alpha of [false, true]) {
      const files = Array.from({ length: Math.max(...COUNTS) }, (_, page) => {
        const file = join(dir, `page-${alpha ? "a" : "o"}-${page}.png`);
        writeFileSync(file, reportPage(page, alpha));
        return file;
      });
      // Peak memory less what the export must hold whatever its page count:
      // the encoded pages it was given and the compressed document it writes.
      const working: number[] = [];
      for (const count of COUNTS) {
        const pages = files.slice(0, count);
        const ours: Sample[] = [];
        const theirs: Sample[] = [];
        for (let run = 0; run < RUNS; run++) {
          ours.push(measure(TOOL, [join(dir, "vantle.pdf"), "Report.pdf", ...pages]));
          theirs.push(measure("img2pdf", ["--title", "Report.pdf", "-o", join(dir, "img2pdf.pdf"), ...pages]));
        }
        const ourMs = median(ours.map((s) => s.ms)) / count;
        const theirMs = median(theirs.map((s) => s.ms)) / count;
        const ourPeak = median(ours.map((s) => s.peakMb));
        const theirPeak = median(theirs.map((s) => s.peakMb));
        const held = (pages.reduce((sum, f) => sum + statSync(f).size, 0) + statSync(join(dir, "vantle.pdf")).size) / 1e6;
        working.push(ourPeak - held);
        rows.push([count, alpha ? "yes" : "no", ourMs.toFixed(1), theirMs.toFixed(1), (ourMs / theirMs).toFixed(2),
          ourPeak.toFixed(1), theirPeak.toFixed(1), (ourPeak / theirPeak).toFixed(2)]);
        verdicts.push(`${count} page(s), ${alpha ? "with" : "without"} alpha, time per page: ${verdict(ourMs / theirMs, 0.5)}`);
      }
      const growth = working[working.length - 1] - working[0];
      verdicts.push(`${alpha ? "with" : "without"} alpha: peak memory less inputs and document grows ${growth.toFixed(1)} MB ` +
        `from 1 to ${Math.max(...COUNTS)} pages (one decoded page is ${PAGE_MB.toFixed(1)} MB; goal: growth under one page: ` +
        `${growth <= PAGE_MB ? "met" : "NOT met"})`);
    }
    printTable(`Report PDF of 1632 x 2112 PNG pages (median of ${RUNS} runs; times include process start-up)`, rows);
    for (const line of verdicts) console.log(line);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
