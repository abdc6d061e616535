import { createHash, randomBytes } from "node:crypto";
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import http from "node:http";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it, onTestFinished } from "vitest";
import { PART_BYTES } from "../intake/parts";
import { ABANDON_AFTER_MS, INTAKE_DIR, OLD_LAYOUT_MESSAGE } from "../intake/service";
import { INTAKE_IMPORTS_ID } from "../loom/imports";
import { startTestServer, type TestServer } from "../testing/harness";
import { BOUNDARY, multipartBody, postForm, type FormPart } from "../testing/multipart";
import { watchSocket, type Watcher } from "../testing/people";
import { ADMIN_ONLY_MESSAGE } from "./system";

const STAFF_EMAIL = "hudson.ellis@vantle.test";
/** Lowered so that a small file already has to go in parts. */
const MAX_SINGLE = 1000;
/** Raised so that the data folder's free space is the limit a huge size meets first. */
const MAX_BYTES = 2 ** 52;

let server: TestServer;
let admin: string;
let staff: string;
let clockMs = Date.now();
const watchers: Watcher[] = [];
/** The server's log lines, to tell when completing read a file back to hash it. */
const logLines: string[] = [];

beforeAll(async () => {
  server = await startTestServer(undefined, false, {
    intakeMaxSingleBytes: MAX_SINGLE,
    intakeMaxBytes: MAX_BYTES,
    intakeProcessingMs: 30,
    now: () => new Date(clockMs),
    log: (line) => logLines.push(line),
  });
  admin = await server.signIn();
  staff = await server.signIn(STAFF_EMAIL);
});

afterAll(async () => {
  for (const w of watchers) w.socket.close();
  await server?.close();
});

const post = (apiPath: string, body: unknown = {}) => server.post(apiPath, body, { token: admin });
const sha = (data: Buffer) => createHash("sha256").update(data).digest("hex");

interface Started {
  key: string;
  uploadId: string;
  intake_id: string;
}

async function start(filename: string, size: number, contentType = "text/plain"): Promise<Started> {
  const reply = await post("api/intakeUploadStart", { filename, contentType, size });
  expect(reply.status, JSON.stringify(reply.body)).toBe(200);
  return reply.body as Started;
}

function partForm(up: Started, partNumber: number, data: Buffer, hash = sha(data)): FormPart[] {
  return [
    { name: "key", value: up.key },
    { name: "uploadId", value: up.uploadId },
    { name: "partNumber", value: String(partNumber) },
    { name: "sha256", value: hash },
    { name: "chunk", filename: `file.part-${partNumber}`, data },
  ];
}

const sendPart = (up: Started, n: number, data: Buffer, hash?: string) =>
  postForm(server, "api/intakeUploadPart", partForm(up, n, data, hash), admin);

const complete = (up: Started, parts: unknown[]) =>
  post("api/intakeUploadComplete", { ...up, parts });

/** The file an open upload writes its parts into. */
const uploadFile = (dataDir: string, up: Started) =>
  path.join(dataDir, INTAKE_DIR, "uploads", up.uploadId);

/** Whether completing `up` read its file back to hash it. */
const readBack = (lines: readonly string[], up: Started) =>
  lines.some((line) => line.includes(up.uploadId) && line.includes("reading the file"));

async function row(id: string) {
  const files = (await post("api/intakeFetch")).body.files as any[];
  return files.find((file) => file._id === id);
}

async function until<T>(read: () => Promise<T>, ok: (value: T) => boolean): Promise<T> {
  for (let i = 0; i < 100; i++) {
    const value = await read();
    if (ok(value)) return value;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  throw new Error("gave up waiting");
}

describe("the intake endpoints", () => {
  it.each([
    "api/intakeFetch",
    "api/intakeUpload",
    "api/intakeUploadStart",
    "api/intakeUploadPart",
    "api/intakeUploadComplete",
    "api/intakeUploadAbort",
  ])("%s refuses a staff user with 400 before reading anything", async (apiPath) => {
    const reply = await server.post(apiPath, { filename: "a.csv", size: 1 }, { token: staff });
    expect(reply.status).toBe(400);
    expect(reply.body).toEqual({ error: ADMIN_ONLY_MESSAGE });
  });

  it.each(["api/intakeUpload", "api/intakeUploadPart"])(
    "%s asks for a token before it reads the form",
    async (apiPath) => {
      const reply = await postForm(server, apiPath, [
        { name: "file", filename: "a.txt", data: Buffer.from("x") },
      ]);
      expect(reply.status).toBe(401);
    },
  );
});

describe("api/intakeUpload", () => {
  it("stores a file under a new id and lists it, newest first", async () => {
    const data = Buffer.from("hello intake");
    const reply = await postForm(
      server,
      "api/intakeUpload",
      [{ name: "file", filename: "../notes.txt", type: "text/plain", data }],
      admin,
    );
    // A name with a separator never reaches the disk.
    expect(reply.status).toBe(400);
    const good = await postForm(
      server,
      "api/intakeUpload",
      [{ name: "file", filename: "notes.txt", type: "text/plain", data }],
      admin,
    );
    expect(good.status).toBe(200);
    const file = good.body.file;
    expect(file).toMatchObject({
      intake_name: "notes.txt",
      intake_type: "text/plain",
      intake_size: data.length,
      intake_source: "DesktopApp",
      intake_sha256: sha(data),
      intake_parts: 1,
      intake_uploaded_by: { user_full_name: expect.any(String) },
    });
    expect(readFileSync(path.join(server.dataDir, INTAKE_DIR, file._id))).toEqual(data);
    const files = (await post("api/intakeFetch")).body.files;
    expect(files[0]._id).toBe(file._id);
    await until(
      () => row(file._id),
      (r) => r.intake_status === "Ready",
    );
  });

  it.each([
    [MAX_SINGLE - 1, 200, undefined],
    [MAX_SINGLE, 413, "Files of 1000 bytes or more are uploaded in parts."],
    [MAX_SINGLE * 50, 413, "Files of 1000 bytes or more are uploaded in parts."],
  ])("answers a file of %i bytes with %i", async (size, status, error) => {
    const reply = await postForm(
      server,
      "api/intakeUpload",
      [{ name: "file", filename: "blob.bin", data: randomBytes(size) }],
      admin,
    );
    expect(reply.status).toBe(status);
    if (error !== undefined) expect(reply.body).toEqual({ error });
  });

  it("refuses a form without its file", async () => {
    const reply = await postForm(server, "api/intakeUpload", [{ name: "x", value: "y" }], admin);
    expect(reply).toMatchObject({ status: 400, body: { error: "Missing field: file" } });
  });
});

describe("api/intakeUploadStart", () => {
  it("opens an upload whose row shows Uploading", async () => {
    const up = await start("ledger.csv", 5, "text/csv");
    expect(up.key).toBe(`intake/${up.intake_id}`);
    expect(up.uploadId).toMatch(/^[0-9a-f]{32}$/);
    expect(await row(up.intake_id)).toMatchObject({
      intake_name: "ledger.csv",
      intake_type: "text/csv",
      intake_size: 5,
      intake_status: "Uploading",
    });
  });

  it.each([
    [{ contentType: "", size: 1 }, "Missing field: filename"],
    [{ filename: "", size: 1 }, "Missing field: filename"],
    [{ filename: 7, size: 1 }, "Field filename must be a string"],
    [{ filename: "a/b.csv", size: 1 }, "Field filename must be a file name"],
    [{ filename: "a\\b.csv", size: 1 }, "Field filename must be a file name"],
    [{ filename: "a\u0007b.csv", size: 1 }, "Field filename must be a file name"],
    [{ filename: "a.csv", contentType: 3, size: 1 }, "Field contentType must be a string"],
    [{ filename: "a.csv" }, "Field size must be a whole number of bytes"],
    [{ filename: "a.csv", size: "12" }, "Field size must be a whole number of bytes"],
    [{ filename: "a.csv", size: 1.5 }, "Field size must be a whole number of bytes"],
    [{ filename: "a.csv", size: -1 }, "Field size must be a whole number of bytes"],
    [{ filename: "a.csv", size: MAX_BYTES + 1 }, "Field size is over the limit"],
    [{ filename: "a.csv", size: 2 ** 51 }, "Field size is over the free space"],
  ])("refuses %j", async (body, error) => {
    const reply = await post("api/intakeUploadStart", body);
    expect(reply.status).toBe(400);
    expect(reply.body.error).toContain(error);
  });
});

describe("an upload in parts", () => {
  const first = randomBytes(PART_BYTES);
  const last = Buffer.from("the last part");

  it("keeps earlier parts past a checksum mismatch, replaces a part sent again and joins the file", async () => {
    const up = await start("big.bin", PART_BYTES + last.length);

    const second = await sendPart(up, 2, Buffer.from("an early wrong copy!"));
    expect(second.status).toBe(200);
    const mismatch = await sendPart(up, 1, first, sha(Buffer.from("something else")));
    expect(mismatch).toMatchObject({
      status: 400,
      body: { error: "Checksum mismatch for part 1" },
    });
    const one = await sendPart(up, 1, first);
    expect(one.body).toEqual({ part: { partNumber: 1, size: PART_BYTES, sha256: sha(first) } });
    const two = await sendPart(up, 2, last);
    expect(two.body.part).toEqual({ partNumber: 2, size: last.length, sha256: sha(last) });

    // The part list must be the held one: the replaced copy does not complete it.
    const stale = await complete(up, [one.body.part, second.body.part]);
    expect(stale).toMatchObject({
      status: 400,
      body: { error: expect.stringMatching(/^Part 2 /) },
    });
    const gap = await complete(up, [one.body.part, { ...two.body.part, partNumber: 3 }]);
    expect(gap.body.error).toMatch(/^Part 2 is missing/);
    expect((await row(up.intake_id)).intake_status).toBe("Uploading");

    expect(await complete(up, [one.body.part, two.body.part])).toMatchObject({
      status: 200,
      body: {},
    });
    const whole = Buffer.concat([first, last]);
    const stored = await row(up.intake_id);
    expect(stored).toMatchObject({ intake_sha256: sha(whole), intake_parts: 2 });
    expect(["Processing", "Ready"]).toContain(stored.intake_status);
    expect(sha(readFileSync(path.join(server.dataDir, INTAKE_DIR, up.intake_id)))).toBe(sha(whole));
    expect(existsSync(uploadFile(server.dataDir, up))).toBe(false);

    // Completed: nothing more is taken.
    expect((await sendPart(up, 2, last)).status).toBe(404);
    expect((await complete(up, [one.body.part, two.body.part])).status).toBe(404);
  });

  it.each([
    [
      "parts that are not 16 MiB before the last",
      async (up: Started) => {
        const a = (await sendPart(up, 1, Buffer.from("0123456789"))).body.part;
        const b = (await sendPart(up, 2, Buffer.from("abcdefghij"))).body.part;
        return [a, b];
      },
      20,
      /^Part 1 has 10 bytes/,
    ],
    [
      "a list shorter than the size",
      async (up: Started) => [(await sendPart(up, 1, Buffer.from("0123456789"))).body.part],
      20,
      /^Part 2 is missing/,
    ],
    [
      "a list longer than the size",
      async (up: Started) => [(await sendPart(up, 1, Buffer.from("0123456789"))).body.part],
      5,
      /^Part 1 goes past the end/,
    ],
    [
      "a held part left out of the list",
      async (up: Started) => {
        const a = (await sendPart(up, 1, Buffer.from("0123456789"))).body.part;
        await sendPart(up, 2, Buffer.from("more"));
        return [a];
      },
      10,
      /^Part 2 is held but not in the list/,
    ],
    [
      "a part never sent",
      async () => [{ partNumber: 1, size: 10, sha256: sha(Buffer.from("0123456789")) }],
      10,
      /^Part 1 was never received/,
    ],
    ["no parts for a file with bytes", async () => [], 10, /^Part 1 is missing/],
  ])("stays open when completed with %s", async (_case, send, size, error) => {
    const up = await start("wrong.bin", size);
    const parts = await send(up);
    const reply = await complete(up, parts);
    expect(reply.status).toBe(400);
    expect(reply.body.error).toMatch(error);
    expect((await row(up.intake_id)).intake_status).toBe("Uploading");
  });

  it("runs two uploads side by side and keeps both rows", async () => {
    const [a, b] = [await start("one.bin", 3), await start("two.bin", 4)];
    const partB = (await sendPart(b, 1, Buffer.from("bbbb"))).body.part;
    const partA = (await sendPart(a, 1, Buffer.from("aaa"))).body.part;
    expect((await complete(b, [partB])).status).toBe(200);
    expect((await complete(a, [partA])).status).toBe(200);
    const files = (await post("api/intakeFetch")).body.files as any[];
    expect(files.find((f) => f._id === a.intake_id)?.intake_sha256).toBe(sha(Buffer.from("aaa")));
    expect(files.find((f) => f._id === b.intake_id)?.intake_sha256).toBe(sha(Buffer.from("bbbb")));
  });

  it.each<[string, (up: Started) => FormPart[], number, string | RegExp]>([
    ["no key", (up) => partForm(up, 1, Buffer.from("x")).slice(1), 400, "Missing field: key"],
    [
      "no sha256",
      (up) => partForm(up, 1, Buffer.from("x")).filter((p) => p.name !== "sha256"),
      400,
      "Missing field: sha256",
    ],
    [
      "no partNumber",
      (up) => partForm(up, 1, Buffer.from("x")).filter((p) => p.name !== "partNumber"),
      400,
      "Missing field: partNumber",
    ],
    [
      "no chunk",
      (up) => partForm(up, 1, Buffer.from("x")).filter((p) => p.name !== "chunk"),
      400,
      "Missing field: chunk",
    ],
    ["part 0", (up) => partForm(up, 0, Buffer.from("x")), 400, /^Field partNumber must be/],
    ["part 10001", (up) => partForm(up, 10001, Buffer.from("x")), 400, /^Field partNumber must/],
    [
      "a hash that is no hash",
      (up) => partForm(up, 1, Buffer.from("x"), "abc"),
      400,
      /^Field sha256 must be/,
    ],
    [
      "a key of another upload",
      (up) => partForm({ ...up, key: "intake/other" }, 1, Buffer.from("x")),
      404,
      /^No open upload/,
    ],
    [
      "an unknown upload",
      (up) => partForm({ ...up, uploadId: "f".repeat(32) }, 1, Buffer.from("x")),
      404,
      /^No open upload/,
    ],
    [
      "a part of more than 16 MiB",
      (up) => partForm(up, 1, Buffer.alloc(PART_BYTES + 1)),
      413,
      `A part may have at most ${PART_BYTES} bytes`,
    ],
  ])("refuses a part with %s", async (_case, form, status, error) => {
    const up = await start("refused.bin", 100);
    const reply = await postForm(server, "api/intakeUploadPart", form(up), admin);
    expect(reply.status).toBe(status);
    if (typeof error === "string") expect(reply.body.error).toBe(error);
    else expect(reply.body.error).toMatch(error);
    // Nothing of a refused part is held.
    expect((await complete(up, [])).body.error).toMatch(/^Part 1 is missing/);
  });

  it("drops the parts on abort and keeps the message, cut to 500 characters", async () => {
    const up = await start("gone.bin", 100);
    expect((await sendPart(up, 1, Buffer.from("some bytes"))).status).toBe(200);
    const reply = await post("api/intakeUploadAbort", { ...up, error: "x".repeat(600) });
    expect(reply.status).toBe(200);
    const failed = await row(up.intake_id);
    expect(failed.intake_status).toBe("Failed");
    expect(failed.intake_error).toBe("x".repeat(500));
    expect(existsSync(uploadFile(server.dataDir, up))).toBe(false);
    expect((await sendPart(up, 2, Buffer.from("late"))).status).toBe(404);
    expect((await post("api/intakeUploadAbort", { ...up, error: "again" })).status).toBe(404);
  });

  it.each([
    [{ key: "intake/nope" }, 404],
    [{ intake_id: "nope" }, 404],
    [{ uploadId: undefined }, 400],
  ])("refuses an abort with %j", async (change, status) => {
    const up = await start("kept.bin", 100);
    const reply = await post("api/intakeUploadAbort", { ...up, ...change, error: "no" });
    expect(reply.status).toBe(status);
    expect((await row(up.intake_id)).intake_status).toBe("Uploading");
  });

  it("aborts uploads that took nothing for a day", async () => {
    const idle = await start("idle.bin", 100);
    const busy = await start("busy.bin", 100);
    clockMs += ABANDON_AFTER_MS - 60_000;
    expect((await sendPart(busy, 1, Buffer.from("still here"))).status).toBe(200);
    expect((await row(idle.intake_id)).intake_status).toBe("Uploading");
    clockMs += 120_000;
    expect(await row(idle.intake_id)).toMatchObject({
      intake_status: "Failed",
      intake_error: "Upload abandoned",
    });
    expect((await row(busy.intake_id)).intake_status).toBe("Uploading");
    expect((await sendPart(idle, 1, Buffer.from("too late"))).status).toBe(404);
    await until(
      async () => existsSync(uploadFile(server.dataDir, idle)),
      (exists) => !exists,
    );
  });
});

describe("the whole file's hash", () => {
  const bytes: Record<string, Buffer> = {
    a: randomBytes(PART_BYTES),
    b: randomBytes(PART_BYTES),
    c: Buffer.from("the tail"),
    x: randomBytes(PART_BYTES),
  };
  const bad = sha(Buffer.from("not these bytes"));

  // Each step sends a part: its number, its bytes (a, b, c make the file; x
  // are other bytes), and "!" for a wrong checksum.
  it.each([
    ["parts in order", "1a 2b 3c", false],
    ["parts out of order", "2b 1a 3c", true],
    ["a part replaced by other bytes after it was taken in", "1x 2b 1a 3c", true],
    ["the same part sent again after it was taken in", "1a 2b 1a 3c", false],
    ["a checksum mismatch, then the part sent again", "1a 2b! 2b 3c", false],
    ["a checksum mismatch over a part taken in, then the part sent again", "1a 2b 1a! 1a 3c", true],
  ])("is right after %s (%s; file read back: %s)", async (_case, steps, readsBack) => {
    const up = await start("whole.bin", 2 * PART_BYTES + bytes.c!.length);
    const held = new Map<number, unknown>();
    for (const step of steps.split(" ")) {
      const [, number, name, wrong] = /^(\d)([abcx])(!?)$/.exec(step)!;
      const n = Number(number);
      const reply = await sendPart(up, n, bytes[name!]!, wrong ? bad : undefined);
      expect(reply.status).toBe(wrong ? 400 : 200);
      if (wrong) held.delete(n);
      else held.set(n, reply.body.part);
    }
    const done = await complete(
      up,
      [1, 2, 3].map((n) => held.get(n)),
    );
    expect(done.status, JSON.stringify(done.body)).toBe(200);
    const whole = sha(Buffer.concat([bytes.a!, bytes.b!, bytes.c!]));
    expect((await row(up.intake_id)).intake_sha256).toBe(whole);
    expect(sha(readFileSync(path.join(server.dataDir, INTAKE_DIR, up.intake_id)))).toBe(whole);
    expect(readBack(logLines, up)).toBe(readsBack);
  });

  it("holds a part's place while it arrives, and a part cut off is not held", async () => {
    const up = await start("slow.bin", 10);
    const data = Buffer.from("0123456789");
    const body = multipartBody(partForm(up, 1, data));
    const slow = http.request(new URL("api/intakeUploadPart", server.url), {
      method: "POST",
      headers: {
        "Content-Type": `multipart/form-data; boundary=${BOUNDARY}`,
        "Content-Length": String(body.length),
        Authorization: `Bearer ${admin}`,
      },
    });
    slow.on("error", () => {});
    // All but the end of the chunk and the closing boundary.
    slow.write(body.subarray(0, body.length - BOUNDARY.length - 15));
    onTestFinished(() => {
      slow.destroy();
    });
    const arriving = await until(
      () => complete(up, []),
      (reply) => reply.body.error !== "Part 1 is missing: the parts add up to 0 of 10 bytes",
    );
    expect(arriving).toMatchObject({ status: 400, body: { error: "Part 1 is still arriving" } });
    const twice = await sendPart(up, 1, data);
    expect(twice.status).toBe(503);
    expect(twice.body.error).toMatch(/^Part 1 is still arriving/);

    slow.destroy();
    await until(
      () => complete(up, []),
      (reply) => reply.body.error !== "Part 1 is still arriving",
    );
    const part = (await sendPart(up, 1, data)).body.part;
    expect((await complete(up, [part])).status).toBe(200);
    expect((await row(up.intake_id)).intake_sha256).toBe(sha(data));
  });
});

describe("processing", () => {
  it("makes a table of a .csv file under Intake imports and tells the administrators", async () => {
    const watcher = await watchSocket(server, admin);
    watchers.push(watcher);
    const csv = Buffer.from(
      'id,name,"city, state"\r\n1,Ada,"Leeds, UK"\r\n2,Bo,York\r\n3,Cy,Hull\r\n',
    );
    const reply = await postForm(
      server,
      "api/intakeUpload",
      [{ name: "file", filename: "Customers 2024.csv", type: "text/csv", data: csv }],
      admin,
    );
    expect(reply.status).toBe(200);
    expect(["Uploaded", "Processing"]).toContain(reply.body.file.intake_status);
    await watcher.next(
      (event, payload) =>
        event === "emitUserUpdate" &&
        payload?.action?.label === "executeFunction" &&
        payload.action.functionName === "initZones",
    );
    expect((await row(reply.body.file._id)).intake_status).toBe("Ready");

    const tables = (await post("api/loomChildrenFetch", { parentId: INTAKE_IMPORTS_ID })).body
      .items as any[];
    const table = tables.find((t) => t.loom_title === "Customers 2024");
    expect(table).toMatchObject({
      loom_kind: "Table",
      loom_record_quality: { loom_total_records: 3 },
      loom_field_decisions: { loom_total_fields: 3, loom_needs_review: 3 },
    });
    const fields = (await post("api/loomChildrenFetch", { parentId: table._id })).body.items;
    expect(fields.map((f: any) => [f.loom_field_label, f.loom_migration_decision])).toEqual([
      ["id", "needs review"],
      ["name", "needs review"],
      ["city, state", "needs review"],
    ]);
    const group = (await post("api/loomFetchOne", { id: INTAKE_IMPORTS_ID })).body.item;
    expect(group.loom_meta.table_count).toBeGreaterThanOrEqual(1);
  });
});

describe("a restart", () => {
  it("keeps an open upload and its parts, and finishes processing a stored file", async () => {
    const first = await startTestServer(undefined, true, { intakeProcessingMs: 60_000 });
    const dir = first.dataDir;
    let token = await first.signIn();
    const head = randomBytes(PART_BYTES);
    const tail = Buffer.from("sent after a restart");
    const data = Buffer.concat([head, tail]);
    const started = (
      await first.post(
        "api/intakeUploadStart",
        { filename: "kept.bin", contentType: "", size: data.length },
        { token },
      )
    ).body as Started;
    const part = (await postForm(first, "api/intakeUploadPart", partForm(started, 1, head), token))
      .body.part;
    const whole = await postForm(
      first,
      "api/intakeUpload",
      [{ name: "file", filename: "slow.txt", data: Buffer.from("x") }],
      token,
    );
    expect(whole.body.file.intake_status).toBe("Processing");
    await first.close();

    const lines: string[] = [];
    const second = await startTestServer(dir, false, {
      intakeProcessingMs: 30,
      log: (line) => lines.push(line),
    });
    try {
      token = await second.signIn();
      const after = await postForm(
        second,
        "api/intakeUploadPart",
        partForm(started, 2, tail),
        token,
      );
      expect(after.status).toBe(200);
      const done = await second.post(
        "api/intakeUploadComplete",
        { ...started, parts: [part, after.body.part] },
        { token },
      );
      expect(done.status).toBe(200);
      // The running hash did not survive the restart: the file was read once.
      expect(readBack(lines, started)).toBe(true);
      const files = async () =>
        (await second.post("api/intakeFetch", {}, { token })).body.files as any[];
      const rows = await until(files, (list) =>
        list.every((f) => f.intake_status === "Ready" || f.intake_status === "Processing"),
      );
      expect(rows.find((f) => f._id === started.intake_id)?.intake_sha256).toBe(sha(data));
      await until(
        files,
        (list) => list.find((f) => f._id === whole.body.file._id)?.intake_status === "Ready",
      );
    } finally {
      await second.close();
    }
  });

  it("closes uploads left with a file per part by a former version at start", async () => {
    const first = await startTestServer(undefined, true, {});
    const dir = first.dataDir;
    let token = await first.signIn();
    const open = async (filename: string, size: number) =>
      (await first.post("api/intakeUploadStart", { filename, contentType: "", size }, { token }))
        .body as Started;
    const held = await open("held.bin", 4);
    expect(
      (await postForm(first, "api/intakeUploadPart", partForm(held, 1, Buffer.from("abcd")), token))
        .status,
    ).toBe(200);
    const empty = await open("empty.bin", 3);
    await first.close();
    // As the former version left them: no upload file, each part a file of its own.
    for (const up of [held, empty]) rmSync(uploadFile(dir, up));
    const oldParts = path.join(dir, INTAKE_DIR, "parts");
    mkdirSync(path.join(oldParts, held.uploadId), { recursive: true });
    writeFileSync(path.join(oldParts, held.uploadId, "1"), "abcd");

    const second = await startTestServer(dir, false, { intakeProcessingMs: 30 });
    try {
      token = await second.signIn();
      const files = (await second.post("api/intakeFetch", {}, { token })).body.files as any[];
      expect(files.find((f) => f._id === held.intake_id)).toMatchObject({
        intake_status: "Failed",
        intake_error: OLD_LAYOUT_MESSAGE,
      });
      const data = Buffer.from("xyz");
      const part = await postForm(second, "api/intakeUploadPart", partForm(empty, 1, data), token);
      expect(part.status).toBe(200);
      const done = await second.post(
        "api/intakeUploadComplete",
        { ...empty, parts: [part.body.part] },
        { token },
      );
      expect(done.status).toBe(200);
      await until(
        async () => existsSync(oldParts),
        (exists) => !exists,
      );
    } finally {
      await second.close();
    }
  });
});
