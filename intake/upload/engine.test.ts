import { describe, expect, it } from "vitest";
import { createUploadEngine, type UploadFile } from "./engine.ts";
import type { FormFieldValue, IntakeTransport, RawAnswer } from "./transport.ts";

const MIB = 1024 * 1024;

interface Call {
  path: string;
  body?: unknown;
  fields?: Record<string, string>;
  fieldNames?: string[];
}

type Handler = (call: Call, progress: (percent: number) => void) => Promise<RawAnswer> | RawAnswer;

const ok = (value: unknown): RawAnswer => ({ status: 200, text: JSON.stringify(value) });

function fieldText(value: FormFieldValue): string {
  return typeof value === "string" ? value : `<${value.filename}>`;
}

/** A transport whose answers come from `handler`, recording every call. */
function fakeTransport(handler: Handler, ready = true) {
  const calls: Call[] = [];
  const transport: IntakeTransport = {
    ready: () => ready,
    async postJson(path, body) {
      const call = { path, body };
      calls.push(call);
      return handler(call, () => undefined);
    },
    async postForm(path, fields, onProgress) {
      const call = {
        path,
        fields: Object.fromEntries(fields.map(([name, value]) => [name, fieldText(value)])),
        fieldNames: fields.map(([name]) => name),
      };
      calls.push(call);
      return handler(call, onProgress);
    },
  };
  return { transport, calls };
}

/** Answers a server that accepts everything and holds no files. */
const acceptAll: Handler = (call) => {
  switch (call.path) {
    case "api/intakeUploadStart":
      return ok({ key: "k1", uploadId: "u1", intake_id: 42 });
    case "api/intakeUploadPart":
      return ok({
        part: { partNumber: Number(call.fields?.partNumber), sha256: call.fields?.sha256 },
      });
    case "api/intakeFetch":
      return ok({ files: [] });
    default:
      return ok({});
  }
};

function setup(handler: Handler, options: { ready?: boolean; readAhead?: boolean } = {}) {
  const { transport, calls } = fakeTransport(handler, options.ready);
  const waits: number[] = [];
  const logs: string[] = [];
  const guard: boolean[] = [];
  const hashed: string[] = [];
  const engine = createUploadEngine<UploadFile>({
    transport,
    readRange: (_file, start, end) =>
      Promise.resolve(new Blob([`${String(start)}-${String(end)}`])),
    sha256: async (bytes) => {
      const text = await bytes.text();
      hashed.push(text);
      return `sha-${text}`;
    },
    ...(options.readAhead === undefined ? {} : { readAhead: () => options.readAhead === true }),
    sleep: (ms) => {
      waits.push(ms);
      return Promise.resolve();
    },
    now: () => 1000,
    log: (prefix) => {
      logs.push(prefix);
    },
    leaveGuard: (active) => {
      guard.push(active);
    },
    localDate: (text) => text,
  });
  const progress: Array<number | undefined> = [];
  let notified = 0;
  engine.subscribe(() => {
    notified += 1;
    const row = engine.rows()[0];
    if (row?.status === "uploading" && progress.at(-1) !== row.progress)
      progress.push(row.progress);
  });
  const paths = () => calls.map((call) => call.path);
  return { engine, calls, waits, logs, guard, progress, paths, hashed, notified: () => notified };
}

const file = (size: number, name = "data.csv", type = ""): UploadFile => ({ name, type, size });

describe("upload engine", () => {
  it("sends a small file whole with its progress, then shows it as a server row", async () => {
    const { engine, calls, waits, progress, paths } = setup((call, onProgress) => {
      if (call.path === "api/intakeUpload") {
        onProgress(36.6);
        onProgress(100);
        return { status: 200, text: "not json" };
      }
      if (call.path === "api/intakeFetch") {
        return ok({ files: [{ _id: "s1", intake_name: "data.csv", intake_size: 5 }] });
      }
      return ok({});
    });
    await engine.upload([file(5)]);
    expect(paths()).toEqual(["api/intakeUpload", "api/intakeFetch"]);
    expect(calls[0]?.fields).toEqual({ file: "<data.csv>" });
    expect(progress).toEqual([0, 37, 100]);
    expect(waits).toEqual([400]);
    expect(engine.rows().map((row) => [row.id, row.status, row.queued])).toEqual([
      ["s1", "Uploaded", false],
    ]);
  });

  it("sends a file of exactly 64 MiB in four checked parts and passes their answers back", async () => {
    const { engine, calls, progress, paths } = setup((call, onProgress) => {
      if (call.path === "api/intakeUploadPart") onProgress(50);
      return acceptAll(call, onProgress);
    });
    await engine.upload([file(64 * MIB, "big.xlsx")]);
    expect(paths()).toEqual([
      "api/intakeUploadStart",
      ...Array<string>(4).fill("api/intakeUploadPart"),
      "api/intakeUploadComplete",
      "api/intakeFetch",
    ]);
    expect(calls[0]?.body).toEqual({
      filename: "big.xlsx",
      contentType: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
      size: 64 * MIB,
    });
    expect(calls[2]?.fieldNames).toEqual(["key", "uploadId", "partNumber", "sha256", "chunk"]);
    expect(calls[2]?.fields).toEqual({
      key: "k1",
      uploadId: "u1",
      partNumber: "2",
      sha256: `sha-${String(16 * MIB)}-${String(32 * MIB)}`,
      chunk: "<big.xlsx.part-2>",
    });
    expect(calls[5]?.body).toEqual({
      intake_id: 42,
      key: "k1",
      uploadId: "u1",
      parts: [1, 2, 3, 4].map((n) => ({
        partNumber: n,
        sha256: `sha-${String((n - 1) * 16 * MIB)}-${String(n * 16 * MIB)}`,
      })),
    });
    expect(progress).toEqual([0, 13, 25, 38, 50, 63, 75, 88]);
  });

  it("tells its listeners of progress only when the shown percentage changes", async () => {
    const { engine, notified } = setup((call, onProgress) => {
      if (call.path === "api/intakeUpload") {
        for (const percent of [10.1, 10.2, 10.3, 10.4, 55, 55.2]) onProgress(percent);
      }
      return acceptAll(call, onProgress);
    });
    await engine.upload([file(5)]);
    // Added, uploading at 0, 10, 55, uploaded, the server rows, the tidied queue.
    expect(notified()).toBe(7);
  });

  it.each([
    { readAhead: true, hashedAtAnswers: [2, 3, 4, 4] },
    { readAhead: false, hashedAtAnswers: [1, 2, 3, 4] },
  ])(
    "hashes the next part while one is sent only where the file allows it (read ahead: $readAhead)",
    async ({ readAhead, hashedAtAnswers }) => {
      const atAnswers: number[] = [];
      const { engine, hashed, calls } = setup(
        async (call, onProgress) => {
          if (call.path !== "api/intakeUploadPart") return acceptAll(call, onProgress);
          // The answer comes a task later, as a real one does.
          await new Promise((resolve) => setTimeout(resolve, 0));
          atAnswers.push(hashed.length);
          return acceptAll(call, onProgress);
        },
        { readAhead },
      );
      await engine.upload([file(64 * MIB, "big.bin")]);
      expect(atAnswers).toEqual(hashedAtAnswers);
      expect(calls.find((call) => call.path === "api/intakeUploadComplete")).toBeDefined();
    },
  );

  it("fails the row after three answers of 500 and sends one abort", async () => {
    const { engine, calls, waits, logs, paths } = setup((call, onProgress) =>
      call.path === "api/intakeUploadPart"
        ? { status: 500, text: "boom" }
        : acceptAll(call, onProgress),
    );
    await engine.upload([file(64 * MIB + 1)]);
    expect(paths()).toEqual([
      "api/intakeUploadStart",
      "api/intakeUploadPart",
      "api/intakeUploadPart",
      "api/intakeUploadPart",
      "api/intakeUploadAbort",
      "api/intakeFetch",
    ]);
    expect(calls[4]?.body).toEqual({
      intake_id: 42,
      key: "k1",
      uploadId: "u1",
      error: "Server error 500: boom",
    });
    expect(waits).toEqual([1000, 2000, 1500]);
    expect(logs).toEqual(["Upload error:"]);
    expect(engine.rows()).toMatchObject([{ status: "failed", error: "Server error 500: boom" }]);
  });

  it("sends a part again after a refused checksum or a lost connection without restarting the file", async () => {
    let refusals = 0;
    const rowProgress: Array<number | undefined> = [];
    const { engine, calls, waits, paths } = setup((call, onProgress) => {
      if (call.path === "api/intakeUploadPart" && call.fields?.partNumber === "3") {
        refusals += 1;
        if (refusals === 1) {
          onProgress(90);
          return { status: 400, text: '{"error":"Checksum mismatch for part 3"}' };
        }
        if (refusals === 2) {
          rowProgress.push(engine.rows()[0]?.progress);
          throw new Error("socket closed");
        }
        rowProgress.push(engine.rows()[0]?.progress);
      }
      return acceptAll(call, onProgress);
    });
    await engine.upload([file(64 * MIB)]);
    const parts = calls.filter((call) => call.path === "api/intakeUploadPart");
    expect(parts.map((call) => call.fields?.partNumber)).toEqual(["1", "2", "3", "3", "3", "4"]);
    expect(rowProgress).toEqual([50, 50]);
    expect(waits).toEqual([1000, 2000, 400]);
    expect(paths()).toContain("api/intakeUploadComplete");
    expect(paths()).not.toContain("api/intakeUploadAbort");
    expect(engine.rows()).toEqual([]);
  });

  it("gives up on a part at once when the failure is not worth repeating", async () => {
    const { engine, waits, paths } = setup((call, onProgress) =>
      call.path === "api/intakeUploadPart"
        ? { status: 404, text: "gone" }
        : acceptAll(call, onProgress),
    );
    await engine.upload([file(64 * MIB)]);
    expect(paths().filter((path) => path === "api/intakeUploadPart")).toHaveLength(1);
    expect(waits).toEqual([1500]);
    expect(engine.rows()).toMatchObject([{ status: "failed", error: "Server error 404: gone" }]);
  });

  it.each([
    [502, "<html>bad gateway", "Server error 502"],
    [400, '{"error":"Too large"}', "Too large"],
    [400, '{"details":"Name is empty"}', "Name is empty"],
    [400, '{"error":"","details":"Only details"}', "Only details"],
  ])(
    "a start answered %d with %j fails the row with %j and sends no abort",
    async (status, text, message) => {
      const { engine, paths } = setup((call, onProgress) =>
        call.path === "api/intakeUploadStart" ? { status, text } : acceptAll(call, onProgress),
      );
      await engine.upload([file(70 * MIB)]);
      expect(paths()).toEqual(["api/intakeUploadStart", "api/intakeFetch"]);
      expect(engine.rows()).toMatchObject([{ status: "failed", error: message }]);
    },
  );

  it("fails a whole upload that loses its connection with the network message", async () => {
    const { engine } = setup((call, onProgress) => {
      if (call.path === "api/intakeUpload") throw new Error("offline");
      return acceptAll(call, onProgress);
    });
    await engine.upload([file(10)]);
    expect(engine.rows()).toMatchObject([{ status: "failed", error: "Network error" }]);
  });

  it("keeps one queue: a second batch waits its turn and a failed row keeps its message", async () => {
    let releaseFirst: (answer: RawAnswer) => void = () => undefined;
    const seen: string[][] = [];
    const { engine, calls, paths } = setup((call, onProgress) => {
      if (call.path === "api/intakeUpload") {
        seen.push(engine.rows().map((row) => `${row.name}:${row.status}`));
        if (call.fields?.file === "<one.csv>") {
          return new Promise<RawAnswer>((resolve) => {
            releaseFirst = resolve;
          });
        }
        if (call.fields?.file === "<two.csv>") return { status: 500, text: "nope" };
      }
      return acceptAll(call, onProgress);
    });
    const first = engine.upload([file(1, "one.csv")]);
    await Promise.resolve();
    const second = engine.upload([file(2, "two.csv"), file(3, "three.csv")]);
    expect(engine.rows().map((row) => `${row.name}:${row.status}`)).toEqual([
      "one.csv:uploading",
      "two.csv:waiting",
      "three.csv:waiting",
    ]);
    releaseFirst(ok({}));
    await Promise.all([first, second]);
    expect(second).toBe(first);
    expect(seen).toEqual([
      ["one.csv:uploading"],
      ["one.csv:uploaded", "two.csv:uploading", "three.csv:waiting"],
      ["one.csv:uploaded", "two.csv:failed", "three.csv:uploading"],
    ]);
    expect(paths().filter((path) => path === "api/intakeFetch")).toHaveLength(1);
    expect(calls.at(-1)?.path).toBe("api/intakeFetch");
    expect(engine.rows()).toMatchObject([
      { name: "two.csv", status: "failed", error: "Server error 500: nope" },
    ]);
  });

  it("asks before leaving exactly while rows wait or upload", async () => {
    const { engine, guard } = setup(acceptAll);
    expect(guard).toEqual([]);
    await engine.upload([file(1), file(2)]);
    expect(guard).toEqual([true, false]);
  });

  it("stops before the next file once disposed and drops the running file's row changes", async () => {
    let release: (answer: RawAnswer) => void = () => undefined;
    const { engine, guard, paths } = setup((call, onProgress) =>
      call.path === "api/intakeUpload"
        ? new Promise<RawAnswer>((resolve) => {
            release = resolve;
          })
        : acceptAll(call, onProgress),
    );
    const loop = engine.upload([file(1, "a.csv"), file(2, "b.csv")]);
    await Promise.resolve();
    engine.dispose();
    expect(guard).toEqual([true, false]);
    release(ok({}));
    await loop;
    expect(paths()).toEqual(["api/intakeUpload"]);
    expect(engine.rows().map((row) => row.status)).toEqual(["uploading", "waiting"]);
  });

  it("does nothing without an address and token or without files", async () => {
    const { engine, calls } = setup(acceptAll, { ready: false });
    await engine.upload([file(1)]);
    await engine.reloadServerRows();
    const other = setup(acceptAll);
    await other.engine.upload([]);
    expect([calls, other.calls, engine.rows()]).toEqual([[], [], []]);
  });

  it.each([
    ["a lost connection", () => Promise.reject(new Error("offline"))],
    ["an unreadable answer", () => ({ status: 200, text: "<html>" })],
  ])("keeps the previous server rows after %s", async (_name, failure) => {
    let fail = false;
    const { engine, logs } = setup(() =>
      fail ? failure() : ok({ files: [{ _id: "s1", intake_name: "kept.csv" }] }),
    );
    await engine.reloadServerRows();
    fail = true;
    await engine.reloadServerRows();
    expect(logs).toEqual(["intakeFetch error:"]);
    expect(engine.rows().map((row) => row.name)).toEqual(["kept.csv"]);
  });

  it("shows no server rows for an answer without a files list, whatever its status", async () => {
    let answer: RawAnswer = ok({ files: [{ _id: "s1" }] });
    const { engine } = setup(() => answer);
    await engine.reloadServerRows();
    answer = { status: 500, text: '{"error":"down"}' };
    await engine.reloadServerRows();
    expect(engine.rows()).toEqual([]);
  });
});
