// Adds up the results of every suite in a results folder and prints
// "N passed, N failed" as the last line; exits non-zero on any failure.
// Suites: ctest's JUnit XML, vitest's JSON reports, and one .status file per
// step (a step that failed without a failing test counts as one failure).
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

const dir = process.argv[2];
let passed = 0;
let failed = 0;
const lines = [];

for (const file of readdirSync(dir).filter((f) => f.endsWith(".status")).sort()) {
  const name = file.replace(/\.status$/, "");
  const status = readFileSync(join(dir, file), "utf8").trim();
  let p = 0;
  let f = 0;
  const json = join(dir, `${name}.json`);
  const xml = join(dir, `${name}.xml`);
  if (existsSync(json)) {
    const report = JSON.parse(readFileSync(json, "utf8"));
    p = report.numPassedTests ?? 0;
    f = report.numFailedTests ?? 0;
  } else if (existsSync(xml)) {
    const text = readFileSync(xml, "utf8");
    const cases = text.match(/<testcase\b[^>]*?(\/>|>[\s\S]*?<\/testcase>)/g) ?? [];
    for (const c of cases) {
      if (/<failure\b|<error\b/.test(c) || /status="fail/.test(c)) f++;
      else if (!/<skipped\b|status="notrun"|status="disabled"/.test(c)) p++;
    }
  } else if (status === "ok") {
    p = 1; // a check without its own test count
  }
  if (status !== "ok" && f === 0) f = 1;
  passed += p;
  failed += f;
  lines.push(`${name.padEnd(18)} ${p} passed, ${f} failed`);
}

console.log(lines.join("\n"));
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 && passed > 0 ? 0 : 1);
