// Report PDF export on the real executable: the page hands its page images to
// the host, the real save panel is answered with X input, and the written file
// is read back with pdfinfo and rendered with pdftoppm.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";

import { answerSavePanel, type App, type Display, launchApp, startDisplay } from "./harness";
import { encodePng, readPpm, type Raster, type Rgb, solidPng } from "./images";

const RED: Rgb = [200, 20, 20];
const GREEN: Rgb = [20, 160, 40];
// fixtures/blue-48x32.jpg: 48 x 32 pixels of rgb(30, 120, 200), baseline JPEG
// (ImageMagick: convert -size 48x32 'xc:rgb(30,120,200)' -quality 95).
const BLUE: Rgb = [30, 120, 200];
const WHITE: Rgb = [255, 255, 255];
const jpeg = readFileSync(join(import.meta.dirname, "fixtures/blue-48x32.jpg"));

// What the report view sends: Letter pages of 816 x 1056 CSS pixels.
function exportArgs(title: string, images: Buffer[]) {
  return { title, pageWidthPx: 816, pageHeightPx: 1056, images: images.map((image) => [...image]) };
}

// pdfinfo's "Key: value" lines, keys with single spaces ("Page 2 size").
function pdfInfo(file: string, pages: number): Map<string, string> {
  const text = execFileSync("pdfinfo", ["-f", "1", "-l", String(pages), file]).toString();
  return new Map(
    text.split("\n").flatMap((line) => {
      const found = /^([^:]+):\s*(.*)$/.exec(line);
      return found ? [[found[1].replace(/\s+/g, " "), found[2]] as const] : [];
    }),
  );
}

// One page at 72 dpi, so a pixel is a point, counted from the top left.
function renderPage(file: string, page: number): Raster {
  return readPpm(
    execFileSync("pdftoppm", ["-r", "72", "-f", String(page), "-l", String(page), "-singlefile", file], {
      maxBuffer: 8 << 20, // a Letter page is 612 x 792 x 3 bytes
    }),
  );
}

// Rendering resamples the image (and the JPEG is lossy), which may move a sample by a little.
function expectNear(got: Rgb, want: Rgb, where: string): void {
  expect(
    got.every((value, i) => Math.abs(value - want[i]) <= 3),
    `${where}: got ${got.join(",")}, want ${want.join(",")}`,
  ).toBe(true);
}

describe("report PDF export through the save panel", () => {
  let display: Display;
  let app: App;
  let folder: string;

  beforeAll(async () => {
    display = await startDisplay();
    app = await launchApp({ display });
  });
  afterAll(async () => {
    await app?.close();
    await display?.close();
  });
  beforeEach(() => {
    folder = mkdtempSync(join(tmpdir(), "vantle-export-"));
    return () => rmSync(folder, { recursive: true, force: true });
  });

  it("writes one Letter page per image under the suggested safe name, titled as given", async () => {
    const title = "Q1/Q2: sales?.pdf";
    const images = [solidPng(1632, 2112, RED), jpeg, solidPng(100, 200, GREEN)];
    const answer = app.invoke("export_report_pdf", exportArgs(title, images));
    // The panel is titled with the title as given; its suggested name is kept.
    await answerSavePanel(display, `Export ${title}`, { folder });
    const file = join(folder, "Q1-Q2- sales-.pdf");
    expect(await answer).toEqual({ ok: true, value: file });
    expect(readdirSync(folder)).toEqual(["Q1-Q2- sales-.pdf"]);

    expect(readFileSync(file).subarray(0, 8).toString("latin1")).toBe("%PDF-1.3");
    const info = pdfInfo(file, 3);
    expect(info.get("Title")).toBe(title);
    expect(info.get("Pages")).toBe("3");
    for (const page of [1, 2, 3]) expect(info.get(`Page ${page} size`)).toBe("612 x 792 pts (letter)");

    // Each image sits on the page's lower-left corner, scaled by
    // min(816 / width, 1056 / height) at 96 pixels per inch.
    // prettier-ignore
    const probes: [number, [number, number, Rgb][]][] = [
      // 1632 x 2112: s = 0.5, the whole page.
      [1, [[1, 1, RED], [306, 396, RED], [610, 790, RED]]],
      // 48 x 32: s = 17, 612 x 408 points along the bottom.
      [2, [[1, 790, BLUE], [610, 386, BLUE], [306, 380, WHITE], [306, 10, WHITE]]],
      // 100 x 200: s = 5.28, 396 x 792 points along the left.
      [3, [[1, 1, GREEN], [392, 790, GREEN], [400, 396, WHITE], [610, 790, WHITE]]],
    ];
    for (const [page, points] of probes) {
      const raster = renderPage(file, page);
      expect([raster.width, raster.height]).toEqual([612, 792]);
      for (const [x, y, colour] of points) expectNear(raster.at(x, y), colour, `page ${page} at ${x},${y}`);
    }
  });

  it("answers null and writes nothing when the panel is cancelled, even for images that cannot be decoded", async () => {
    const answer = app.invoke("export_report_pdf", exportArgs("Weekly.pdf", [Buffer.from("not an image")]));
    await answerSavePanel(display, "Export Weekly.pdf", null);
    expect(await answer).toEqual({ ok: true, value: null });
    expect(readdirSync(folder)).toEqual([]);
  });

  it("fails with the decoder's text and leaves no file when a page cannot be decoded", async () => {
    const good = solidPng(16, 16, RED);
    const answer = app.invoke("export_report_pdf", exportArgs("Weekly.pdf", [good, good, Buffer.from("not an image"), good]));
    await answerSavePanel(display, "Export Weekly.pdf", { folder });
    expect(await answer).toEqual({ ok: false, error: "The image format could not be determined" });
    expect(readdirSync(folder)).toEqual([]);
  });

  it("keeps the window answering while a large report is written", async () => {
    // Large RGBA pages take the decoding path (decode, drop the alpha,
    // compress) while their PNG stays small.
    const [width, height] = [4000, 4000];
    const raw = Buffer.alloc((width * 4 + 1) * height, 0x80);
    for (let y = 0; y < height; y++) raw[y * (width * 4 + 1)] = 0; // filter: none
    const photo = encodePng(width, height, raw, true);
    // The page asks the host for its version every 20 ms until the export
    // answers; with the export on the main thread each answer would wait for it.
    const run = app.driver.executeAsyncScript(
      `const [args, done] = arguments;
       let finished = false;
       let worst = 0;
       const exported = window.__VANTLE__.invoke("export_report_pdf", args).then(
         (value) => ({ ok: true, value }),
         (error) => ({ ok: false, error }),
       ).finally(() => { finished = true; });
       (async () => {
         while (!finished) {
           const asked = performance.now();
           await window.__VANTLE__.invoke("plugin:app|version");
           worst = Math.max(worst, performance.now() - asked);
           await new Promise((resolve) => setTimeout(resolve, 20));
         }
         done({ answer: await exported, worst, endedAt: Date.now() });
       })();`,
      exportArgs("Photos", [photo, photo, photo, photo]),
    ) as Promise<{ answer: unknown; worst: number; endedAt: number }>;
    await answerSavePanel(display, "Export Photos", { folder });
    const writingFrom = Date.now();
    const { answer, worst, endedAt } = await run;
    expect(answer).toEqual({ ok: true, value: join(folder, "Photos.pdf") });
    expect(pdfInfo(join(folder, "Photos.pdf"), 4).get("Pages")).toBe("4");
    // The writing took long enough to show the difference.
    expect(endedAt - writingFrom).toBeGreaterThan(1000);
    expect(worst).toBeLessThan(500);
  });

  it("replaces an existing file once the panel's question is answered", async () => {
    const file = join(folder, "Weekly.pdf");
    writeFileSync(file, Buffer.alloc(1 << 20, "x"));
    // Without an extension the suggested name gets ".pdf".
    const answer = app.invoke("export_report_pdf", exportArgs("Weekly", [solidPng(32, 32, GREEN)]));
    await answerSavePanel(display, "Export Weekly", { folder, replace: true });
    expect(await answer).toEqual({ ok: true, value: file });
    expect(statSync(file).size).toBeLessThan(1 << 20);
    expect(readFileSync(file).subarray(0, 8).toString("latin1")).toBe("%PDF-1.3");
    expect(pdfInfo(file, 1).get("Pages")).toBe("1");
    expect(existsSync(join(folder, "Weekly.pdf.pdf"))).toBe(false);
  });
});
