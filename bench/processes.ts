// The processes a benchmark watches (the demo server, the app's host and
// WebKit processes) and their resident memory sampled on a timer.
import { createHash, randomBytes } from "node:crypto";
import { closeSync, openSync, readdirSync, readFileSync, writeSync } from "node:fs";

function pids(): number[] {
  return readdirSync("/proc")
    .filter((name) => /^\d+$/.test(name))
    .map(Number);
}

function commandLine(pid: number): string[] {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0");
  } catch {
    return [];
  }
}

/** The demo server started with `--data dataDir`. */
export function serverProcess(dataDir: string): number {
  const found = pids().find((pid) => {
    const args = commandLine(pid);
    return args.includes("src/main.ts") && args[args.indexOf("--data") + 1] === dataDir;
  });
  if (found === undefined) throw new Error("the demo server's process was not found");
  return found;
}

/**
 * The app's processes: the host (started on `dataDir`) and, among its
 * descendants, WebKit's web and network processes.
 */
export function appProcesses(dataDir: string): Record<"host" | "web" | "network", number[]> {
  const host = pids().filter((pid) => {
    const args = commandLine(pid);
    return args.includes("--automation") && args[args.indexOf("--data-dir") + 1] === dataDir;
  });
  const parents = new Map<number, number>();
  const names = new Map<number, string>();
  for (const pid of pids()) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      parents.set(pid, Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
      names.set(pid, stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")")));
    } catch {
      // ended meanwhile
    }
  }
  const tree = new Set(host);
  for (let grew = true; grew; ) {
    grew = false;
    for (const [pid, ppid] of parents)
      if (tree.has(ppid) && !tree.has(pid)) {
        tree.add(pid);
        grew = true;
      }
  }
  const of = (prefix: string) => [...tree].filter((pid) => names.get(pid)?.startsWith(prefix));
  return { host, web: of("WebKitWebProces"), network: of("WebKitNetworkPr") };
}

export interface Resident {
  /** VmRSS, KiB. */
  rss: number;
  /** RssAnon: the part not backed by files (heaps, buffers), KiB. */
  anon: number;
}

function resident(pid: number): Resident {
  try {
    const status = readFileSync(`/proc/${pid}/status`, "utf8");
    const field = (name: string) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, "m").exec(status)?.[1] ?? 0);
    return { rss: field("VmRSS"), anon: field("RssAnon") };
  } catch {
    return { rss: 0, anon: 0 };
  }
}

function total(list: number[]): Resident {
  return list.map(resident).reduce((sum, one) => ({ rss: sum.rss + one.rss, anon: sum.anon + one.anon }), { rss: 0, anon: 0 });
}

export interface Growth {
  /** Peak resident size over the base, MiB. */
  rss: number;
  /** Peak of the anonymous part over its base, MiB. */
  anon: number;
}

/**
 * Samples each group's summed resident memory every `everyMs` until stopped;
 * answers each group's peak growth over `base` (see `idle`).
 */
export function watchMemory(
  groups: Record<string, number[]>,
  base: Record<string, Resident>,
  everyMs: number,
): { stop(): Record<string, Growth> } {
  const peak: Record<string, Resident> = Object.fromEntries(Object.keys(groups).map((name) => [name, { rss: 0, anon: 0 }]));
  const sample = () => {
    for (const [name, list] of Object.entries(groups)) {
      const now = total(list);
      const top = peak[name]!;
      top.rss = Math.max(top.rss, now.rss);
      top.anon = Math.max(top.anon, now.anon);
    }
  };
  sample();
  const timer = setInterval(sample, everyMs);
  return {
    stop() {
      sample();
      clearInterval(timer);
      return Object.fromEntries(
        Object.keys(groups).map((name) => [
          name,
          { rss: (peak[name]!.rss - base[name]!.rss) / 1024, anon: (peak[name]!.anon - base[name]!.anon) / 1024 },
        ]),
      );
    },
  };
}

/** Each group's idle size: the median of samples taken every `everyMs` over `forMs`. */
export async function idle(groups: Record<string, number[]>, everyMs: number, forMs: number): Promise<Record<string, Resident>> {
  const samples: Record<string, Resident[]> = Object.fromEntries(Object.keys(groups).map((name) => [name, []]));
  for (let t = 0; t < forMs; t += everyMs) {
    for (const [name, list] of Object.entries(groups)) samples[name]!.push(total(list));
    await new Promise((done) => setTimeout(done, everyMs));
  }
  const mid = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? 0;
  return Object.fromEntries(
    Object.entries(samples).map(([name, list]) => [name, { rss: mid(list.map((s) => s.rss)), anon: mid(list.map((s) => s.anon)) }]),
  );
}

/** Writes `size` random bytes without holding them all; answers their lower-case hex SHA-256. */
export function writeRandomFile(path: string, size: number): string {
  const hash = createHash("sha256");
  const fd = openSync(path, "w");
  try {
    const chunk = 16 * 1024 * 1024;
    for (let written = 0; written < size; written += chunk) {
      const bytes = randomBytes(Math.min(chunk, size - written));
      writeSync(fd, bytes);
      hash.update(bytes);
    }
  } finally {
    closeSync(fd);
  }
  return hash.digest("hex");
}
