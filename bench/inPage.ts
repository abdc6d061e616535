// Benchmarks that run in the app's own page (its window shows no other page):
// the benchmark's page code is built as the app is built (the production JSX
// runtime, which the React plugin picks from NODE_ENV, which vitest sets to
// "test") into one script, with the style sheets it imports, for the
// benchmark to run there through WebDriver.
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import react from "@vitejs/plugin-react";
import { build } from "vite";

export interface PageCode {
  script: string;
  css: string;
}

export async function buildPageCode(entry: string, name: string): Promise<PageCode> {
  const outDir = mkdtempSync(join(tmpdir(), "vantle-bench-page-"));
  const nodeEnv = process.env.NODE_ENV;
  process.env.NODE_ENV = "production";
  try {
    await build({
      configFile: false,
      mode: "production",
      logLevel: "warn",
      plugins: [react()],
      define: { "process.env.NODE_ENV": JSON.stringify("production") },
      build: {
        outDir,
        emptyOutDir: true,
        lib: { entry, formats: ["iife"], name, fileName: () => "page.js" },
      },
    });
    const css = readdirSync(outDir)
      .filter((file) => file.endsWith(".css"))
      .map((file) => readFileSync(join(outDir, file), "utf8"))
      .join("\n");
    return { script: readFileSync(join(outDir, "page.js"), "utf8"), css };
  } finally {
    process.env.NODE_ENV = nodeEnv;
    rmSync(outDir, { recursive: true, force: true });
  }
}
