import { spawn, type ChildProcess } from "node:child_process";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { createInterface } from "node:readline";
import { afterEach, describe, expect, it } from "vitest";

const serverDir = path.resolve(import.meta.dirname, "..");
const tsx = path.join(serverDir, "node_modules", ".bin", "tsx");
const children: ChildProcess[] = [];
const dirs: string[] = [];

afterEach(async () => {
  for (const child of children.splice(0)) if (child.exitCode === null) child.kill("SIGKILL");
  for (const dir of dirs.splice(0)) await rm(dir, { recursive: true, force: true });
});

function run(args: string[], env: Record<string, string> = {}): ChildProcess {
  const child = spawn(tsx, ["src/main.ts", ...args], {
    cwd: serverDir,
    env: { ...process.env, ...env },
    stdio: ["ignore", "pipe", "pipe"],
  });
  children.push(child);
  return child;
}

function exitCode(child: ChildProcess): Promise<number | null> {
  return new Promise((resolve) => child.once("exit", (code) => resolve(code)));
}

describe("the server command", () => {
  it("prints its address and the demo credentials, serves, and stops on SIGTERM", async () => {
    const dir = await mkdtemp(path.join(tmpdir(), "vantle-main-test-"));
    dirs.push(dir);
    const child = run(["--port", "0", "--data", dir], { VANTLE_DEMO_PASSWORD: "from-the-env" });
    const lines: string[] = [];
    const listening = await new Promise<string>((resolve, reject) => {
      createInterface({ input: child.stdout! }).on("line", (line) => {
        lines.push(line);
        if (line.startsWith("data directory:")) resolve(lines[0]!);
      });
      child.once("exit", (code) => reject(new Error(`exited with ${code}`)));
    });

    const match = /^vantle demo server listening on (http:\/\/127\.0\.0\.1:(\d+)\/)$/.exec(
      listening,
    );
    expect(match).not.toBeNull();
    expect(lines.filter((line) => line.includes("listening"))).toHaveLength(1);
    expect(lines.join("\n")).toContain("demo@vantle.test");
    expect(lines.join("\n")).toContain("from-the-env");

    const reply = await fetch(`${match![1]}api/auth`, {
      method: "POST",
      body: JSON.stringify({ email: "demo@vantle.test", password: "from-the-env" }),
    });
    expect(reply.status).toBe(200);

    child.kill("SIGTERM");
    expect(await exitCode(child)).toBe(0);
  });

  it("exits with a usage message on an unknown flag", async () => {
    const child = run(["--colour", "blue"]);
    let stderr = "";
    child.stderr!.on("data", (chunk: Buffer) => (stderr += chunk.toString()));
    expect(await exitCode(child)).toBe(2);
    expect(stderr).toMatch(/Unknown option '--colour'[\s\S]*Usage:/);
  });
});
