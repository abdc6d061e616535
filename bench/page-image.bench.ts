// The page-image trial: three sample report pages rendered to PNG at pixel
// ratio 2 by html-to-image and by modern-screenshot inside the vantle web
// view on its own origin: time per page, PNG size, and whether the QR image
// shows on the first call. The images and a screenshot of the same pages go
// to BENCH_OUT (default a temporary folder) for a look by eye.
//
//   npx vitest run --config bench/vitest.config.ts page-image
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { it } from "vitest";

import { launchApp, repoRoot, startDisplay } from "../tests/e2e/harness";
import { buildPageCode } from "./inPage";
import { median, printTable } from "./report";

const RUNS = Number(process.env.BENCH_RUNS ?? 3);
const LIBS = ["html-to-image", "modern-screenshot"] as const;

interface Result {
  ms: number;
  size?: number;
  ink?: number;
  png?: string;
  error?: string;
}

it("page images: html-to-image against modern-screenshot", async () => {
  const out = process.env.BENCH_OUT ?? mkdtempSync(join(tmpdir(), "vantle-page-image-"));
  mkdirSync(out, { recursive: true });
  const qrcode = createRequire(join(repoRoot, "server/package.json"))("qrcode") as {
    toDataURL(text: string): Promise<string>;
  };
  const qr = await qrcode.toDataURL("SO-10042");
  const { script } = await buildPageCode(join(repoRoot, "bench/page-image/page.ts"), "pageImage");
  const display = await startDisplay();
  const app = await launchApp({ display });
  try {
    const { driver } = app;
    await app.find("#root > *", 20000);
    await driver.executeScript(script);
    const rows: (string | number)[][] = [["library", "call", "page", "ms", "PNG KB", "QR ink"]];
    const times: Record<string, number[]> = {};
    for (const lib of LIBS) {
      times[lib] = [];
      for (let call = 0; call < RUNS; call++) {
        for (let page = 0; page < 3; page++) {
          const result = await driver.executeAsyncScript<Result>(
            `const [lib, page, qr, done] = arguments;
             window.__pageImage.run(lib, page, qr).then(done, (e) => done({ ms: 0, error: String(e) }));`,
            lib,
            page,
            qr,
          );
          if (result.png) writeFileSync(join(out, `${lib}-call${call + 1}-page${page + 1}.png`), Buffer.from(result.png, "base64"));
          if (call > 0) times[lib].push(result.ms);
          rows.push([lib, call + 1, page + 1, result.ms.toFixed(0), ((result.size ?? 0) / 1024).toFixed(0),
            result.error ?? (result.ink ?? -1).toFixed(3)]);
        }
      }
    }
    for (let page = 0; page < 3; page++) {
      await driver.executeScript("window.__pageImage.show(arguments[0], arguments[1])", page, qr);
      await driver.sleep(300);
      writeFileSync(join(out, `screen-page${page + 1}.png`), Buffer.from(await driver.takeScreenshot(), "base64"));
    }
    printTable(`page images at pixel ratio 2 (written to ${out})`, rows);
    for (const lib of LIBS) console.log(`${lib}: median after the first call ${median(times[lib]).toFixed(0)} ms/page`);
  } finally {
    await app.close();
    await display.close();
  }
});
