// Start-up: time from exec until the sign-in screen is complete (the page
// reports it drawn, its fonts loaded and two frames later), and the whole
// process tree's memory (PSS) after 10 s idle, against a bare GTK + WebKitGTK
// window showing a static copy of the same sign-in screen: the same markup,
// style sheets, fonts and logo, served from a scheme of its own, with no
// application script.
//
//   npx vitest run --config bench/vitest.config.ts startup
import { spawn, type ChildProcess } from "node:child_process";
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { it } from "vitest";

import { launchApp, repoRoot, sleep, startDisplay, type Display } from "../tests/e2e/harness";
import { median, printTable, verdict } from "./report";

const RUNS = Number(process.env.BENCH_RUNS ?? 7);

interface Program {
  name: string;
  binary: string;
  args: (dataDir: string) => string[];
}

// What the static copy runs instead of the application: the same report, at
// the same moment, through the same message handler.
const REPORT_SCRIPT = `<script>
document.fonts.ready.then(() => requestAnimationFrame(() => requestAnimationFrame(() =>
  window.webkit.messageHandlers.vantleStartup.postMessage("screen-ready"))));
</script>`;

// Copies the packaged page's files into a folder and puts beside them, as
// index.html, the sign-in screen's markup as the application drew it (read
// through WebDriver), without scripts.
async function staticSignInCopy(display: Display): Promise<string> {
  const app = await launchApp({ display });
  try {
    await app.find("input[name=password]", 20000);
    const markup = await app.driver.executeAsyncScript<string>(
      `const done = arguments[0];
       document.fonts.ready.then(() => requestAnimationFrame(() => done(document.documentElement.outerHTML)));`,
    );
    const folder = mkdtempSync(join(tmpdir(), "vantle-bench-page-"));
    cpSync(join(repoRoot, "build/ui"), folder, { recursive: true });
    const page = markup
      .replace(/<script\b[^>]*>[\s\S]*?<\/script>/g, "")
      .replace(/<link\b[^>]*rel="modulepreload"[^>]*>/g, "")
      .replace("</body>", `${REPORT_SCRIPT}</body>`);
    writeFileSync(join(folder, "index.html"), `<!doctype html>\n${page}`);
    return folder;
  } finally {
    await app.close();
  }
}

const programs: Program[] = [
  { name: "vantle", binary: process.env.VANTLE_BINARY ?? join(repoRoot, "build/host/vantle"), args: (d) => ["--data-dir", d] },
];

function launch(program: Program, display: Display, dataDir: string): ChildProcess {
  return spawn(program.binary, program.args(dataDir), {
    env: {
      ...process.env,
      DISPLAY: display.name,
      VANTLE_TRACE_STARTUP: "1",
      WEBKIT_DISABLE_DMABUF_RENDERER: "1",
      NO_AT_BRIDGE: "1",
      XDG_DATA_HOME: dataDir,
      XDG_CACHE_HOME: dataDir,
    },
    stdio: ["ignore", "pipe", "ignore"],
  });
}

async function stop(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null) return;
  const ended = new Promise((done) => child.once("exit", done));
  child.kill("SIGTERM");
  await Promise.race([ended, sleep(3000).then(() => child.kill("SIGKILL"))]);
}

/** The trace's moments, in the order they come. */
const PHASES = ["load-started", "load-committed", "load-finished", "first-paint", "screen-ready"] as const;

/** Milliseconds from exec to each traced moment of one start. */
type Trace = Partial<Record<(typeof PHASES)[number], number>>;

async function timeToScreen(program: Program, display: Display): Promise<Trace> {
  const dataDir = mkdtempSync(join(tmpdir(), "vantle-bench-"));
  const started = performance.now();
  const child = launch(program, display, dataDir);
  try {
    return await new Promise<Trace>((done, fail) => {
      let out = "";
      const trace: Trace = {};
      child.stdout?.on("data", (chunk: Buffer) => {
        const at = performance.now() - started;
        out += chunk.toString();
        for (const phase of PHASES) if (trace[phase] === undefined && out.includes(`vantle-trace: ${phase}\n`)) trace[phase] = at;
        if (trace["screen-ready"] !== undefined) done(trace);
      });
      child.once("exit", (code) => fail(new Error(`${program.name} ended (${code}) before its screen was ready`)));
    });
  } finally {
    await stop(child);
    rmSync(dataDir, { recursive: true, force: true });
  }
}

// Proportional set size of a process and all its descendants, in MiB.
function treePss(root: number): number {
  const parents = new Map<number, number>();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parents.set(Number(entry), Number(fields[1]));
    } catch {
      // the process ended meanwhile
    }
  }
  const tree = new Set([root]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const [pid, ppid] of parents)
      if (tree.has(ppid) && !tree.has(pid)) {
        tree.add(pid);
        grew = true;
      }
  }
  let kib = 0;
  for (const pid of tree) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      kib += Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0);
    } catch {
      // gone
    }
  }
  return kib / 1024;
}

async function idleMemory(program: Program, display: Display): Promise<number> {
  const dataDir = mkdtempSync(join(tmpdir(), "vantle-bench-"));
  const child = launch(program, display, dataDir);
  try {
    await sleep(10000);
    return treePss(child.pid!);
  } finally {
    await stop(child);
    rmSync(dataDir, { recursive: true, force: true });
  }
}

it("start-up time and idle memory against a bare web view showing the same screen", async () => {
  const display = await startDisplay();
  const pageCopy = await staticSignInCopy(display);
  programs[1] = {
    name: "same page in a bare web view (peer)",
    binary: join(repoRoot, "build/host/vantle_bench_peer"),
    args: () => [pageCopy],
  };
  try {
    const times = new Map<string, Trace[]>(programs.map((p) => [p.name, []]));
    await timeToScreen(programs[0], display); // warm the file cache for both
    await timeToScreen(programs[1], display);
    for (let run = 0; run < RUNS; run++)
      for (const program of programs) times.get(program.name)!.push(await timeToScreen(program, display));
    const memory = new Map<string, number>();
    for (const program of programs) memory.set(program.name, await idleMemory(program, display));

    const [app, peer] = programs.map((p) => p.name);
    const at = (name: string, phase: (typeof PHASES)[number]) =>
      median(times.get(name)!.map((trace) => trace[phase] ?? Number.NaN));
    const t = (name: string) => at(name, "screen-ready");
    printTable(`Start-up (median of ${RUNS} runs, exec to the complete sign-in screen) and PSS after 10 s idle`, [
      ["program", "screen ms", "PSS MiB"],
      [app, t(app).toFixed(0), memory.get(app)!.toFixed(1)],
      [peer, t(peer).toFixed(0), memory.get(peer)!.toFixed(1)],
    ]);
    printTable("Where the time goes (median ms from exec)", [
      ["program", ...PHASES],
      ...[app, peer].map((name) => [name, ...PHASES.map((phase) => at(name, phase).toFixed(0))]),
    ]);
    console.log(`start-up ratio: ${verdict(t(app) / t(peer), 1.05)}`);
    console.log(`memory ratio:   ${verdict(memory.get(app)! / memory.get(peer)!, 1.1)}`);
  } finally {
    rmSync(pageCopy, { recursive: true, force: true });
    await display.close();
  }
});
