import { existsSync, readdirSync, readFileSync } from "node:fs";
import { request } from "node:http";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startTestServer, type TestServer } from "../testing/harness";
import { readRecordIds, readStaff, watchSocket, type Watcher } from "../testing/people";
import { FILES_DIR } from "./service";

/** 0.01 MB: 10,485 bytes. */
const LIMIT_MB = 0.01;
const LIMIT_BYTES = Math.floor(LIMIT_MB * 1024 * 1024);
const TOO_LARGE = "File too large: the limit is 0.01 MB";

let server: TestServer;
let token: string;
let orderId: string;
let otherOrderId: string;
const watchers: Watcher[] = [];

beforeAll(async () => {
  server = await startTestServer(undefined, false, {
    uploadLimitMb: LIMIT_MB,
    processingDelayMs: 30,
  });
  token = await server.signIn();
  [orderId, otherOrderId] = readRecordIds(server, "order", 2) as [string, string];
});

afterAll(async () => {
  for (const w of watchers) w.socket.close();
  await server?.close();
});

const BOUNDARY = "----vantle-test-boundary";

type Part =
  { name: string; value: string } | { name: string; filename: string; type: string; data: Buffer };

/** A multipart body built by hand, so names reach the server exactly as written. */
function form(parts: Part[]): Buffer {
  const chunks: Buffer[] = [];
  for (const part of parts) {
    let head = `--${BOUNDARY}\r\nContent-Disposition: form-data; name="${part.name}"`;
    if ("filename" in part) {
      // Names with control characters travel in their encoded form.
      const param = /[\u0000-\u001f]/.test(part.filename)
        ? `filename*=utf-8''${encodeURIComponent(part.filename)}`
        : `filename="${part.filename}"`;
      head += `; ${param}\r\nContent-Type: ${part.type}`;
    }
    chunks.push(Buffer.from(`${head}\r\n\r\n`, "utf8"));
    chunks.push("data" in part ? part.data : Buffer.from(part.value, "utf8"));
    chunks.push(Buffer.from("\r\n"));
  }
  chunks.push(Buffer.from(`--${BOUNDARY}--\r\n`));
  return Buffer.concat(chunks);
}

function folder(documentId = orderId, entity = "order"): Part[] {
  return [
    { name: "folder_entity", value: entity },
    { name: "folder_document_id", value: documentId },
  ];
}

const PNG = Buffer.concat([
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]),
  Buffer.from("IHDR"),
  Buffer.from([0, 0, 0, 3, 0, 0, 0, 2, 8, 6, 0, 0, 0]),
]);

async function upload(body: Buffer | string, headers: Record<string, string> = {}) {
  const response = await fetch(`${server.url}api/addFile`, {
    method: "POST",
    headers: {
      Authorization: `Bearer ${token}`,
      "Content-Type": `multipart/form-data; boundary=${BOUNDARY}`,
      ...headers,
    },
    body,
  });
  return { status: response.status, body: (await response.json()) as any };
}

function storedFiles(): string[] {
  return readdirSync(path.join(server.dataDir, FILES_DIR));
}

/** Waits (up to 2 s) for a refused upload's partial file to be removed. */
async function expectFilesAsBefore(before: string[]): Promise<void> {
  for (let i = 0; i < 100 && storedFiles().length !== before.length; i++) {
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  expect(storedFiles()).toEqual(before);
}

describe("api/addFile", () => {
  it("stores the bytes under a new id and processes the file, pushing each step", async () => {
    const socket = await watchSocket(server, token);
    watchers.push(socket);
    const reply = await upload(
      form([...folder(), { name: "file", filename: "site.png", type: "image/png", data: PNG }]),
    );
    expect(reply.status).toBe(200);
    const id = reply.body.file_id as string;
    expect(readFileSync(path.join(server.dataDir, FILES_DIR, id))).toEqual(PNG);
    expect(existsSync(path.join(server.dataDir, FILES_DIR, `${id}.part`))).toBe(false);

    for (const status of ["Processing", "Extracting", "Processed"]) {
      const push = await socket.next(
        (event, payload) =>
          event === "emitWorkspacePatch" &&
          payload.workspaceId === orderId &&
          payload.patch.file_docs?.some(
            (f: any) => f._id === id && f.file_upload_status === status,
          ),
      );
      expect(push.dirty).toBe(false);
      expect(push.patch.file_docs.find((f: any) => f._id === id)).toMatchObject({
        file_name: "site.png",
        file_document_id: id,
        created_by: { user_full_name: "Demo User" },
      });
    }
    const record = await server.post(
      "api/crudFetch",
      { entity: "file", document_id: id },
      {
        token,
      },
    );
    expect(record.body).toMatchObject({
      file_name: "site.png",
      file_type: "image/png",
      file_size: PNG.length,
      file_width: 3,
      file_height: 2,
      file_upload_status: "Processed",
      file_folder: { _id: orderId, entity: "order" },
      box_config: { box_entity: "file", workspaceSchema: { can_save: false, can_files: false } },
    });
    const sections = record.body.box_config.workspaceSchema.sections as Record<string, unknown>[];
    expect(sections.map((section) => section.section_key)).toContain("file_upload_status");
    expect(sections.every((section) => section.section_readonly === true)).toBe(true);
    const edit = await server.post(
      "api/crudEdit",
      { entity: "file", document: { _id: id, file_name: "x" } },
      { token },
    );
    expect(edit).toMatchObject({ status: 400, body: { error: "A file record cannot be changed" } });
    // Its window asks for its last note like any record's, and takes notes.
    const last = await server.post("api/dialogueFetchLast", { document_id: id }, { token });
    expect(last).toMatchObject({ status: 200, body: { dialogue_doc: null } });
    const note = { document_id: id, entity: "file", dialogue_html: "Checked" };
    expect((await server.post("api/postDialogue", note, { token })).status).toBe(200);
  });

  it.each([
    [
      "a PDF with its pages",
      "a.pdf",
      "application/pdf",
      "%PDF-1.4\n/Type /Page\n/Type /Pages\n/Type/Page\n",
      "Processed",
    ],
    ["a text file", "notes.txt", "text/plain", "hello", "Processed"],
    ["a PDF by name that is none", "scan.pdf", "", "hello", "Failed"],
    ["a JPEG by type that is none", "photo", "image/jpeg", "hello", "Failed"],
  ])("processes %s", async (_case, filename, type, data, status) => {
    const reply = await upload(
      form([...folder(), { name: "file", filename, type, data: Buffer.from(data) }]),
    );
    expect(reply.status).toBe(200);
    const id = reply.body.file_id;
    let record: any;
    for (let i = 0; i < 100; i++) {
      record = (await server.post("api/crudFetch", { entity: "file", document_id: id }, { token }))
        .body;
      if (record.file_upload_status === status) break;
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    expect(record.file_upload_status).toBe(status);
    if (filename === "a.pdf") expect(record.file_pages).toBe(2);
  });

  it.each(["", ".", "..", "../x.txt", "a/b", "a\\\\b", "a\u0001b", "a\u0000b", "x".repeat(256)])(
    "refuses the file name %j",
    async (filename) => {
      const before = storedFiles();
      const reply = await upload(
        form([...folder(), { name: "file", filename, type: "text/plain", data: Buffer.from("x") }]),
      );
      expect(reply).toEqual({ status: 400, body: { error: "Bad file name" } });
      await expectFilesAsBefore(before);
    },
  );

  it("takes a name of 255 bytes", async () => {
    const reply = await upload(
      form([
        ...folder(),
        { name: "file", filename: "é".repeat(127) + "x", type: "", data: Buffer.from("x") },
      ]),
    );
    expect(reply.status).toBe(200);
  });

  it.each([
    [
      "fields after the file",
      () =>
        form([
          { name: "file", filename: "a.txt", type: "text/plain", data: Buffer.from("x") },
          ...folder(),
        ]),
      "folder_entity and folder_document_id must come before the file",
    ],
    ["no file", () => form(folder()), "The upload holds no file"],
    [
      "an unknown record",
      () =>
        form([
          ...folder("nope"),
          { name: "file", filename: "a", type: "", data: Buffer.from("x") },
        ]),
      "No order record with id nope",
    ],
    [
      "a record of another entity",
      () =>
        form([
          ...folder(orderId, "company"),
          { name: "file", filename: "a", type: "", data: Buffer.from("x") },
        ]),
      "No company record with id ORDER",
    ],
    [
      "two files",
      () =>
        form([
          ...folder(),
          { name: "file", filename: "a", type: "", data: Buffer.from("x") },
          { name: "file", filename: "b", type: "", data: Buffer.from("y") },
        ]),
      "Send one file per upload",
    ],
  ])("refuses %s with 400", async (_case, body, error) => {
    const before = storedFiles();
    const reply = await upload(body());
    expect(reply).toEqual({ status: 400, body: { error: error.replace("ORDER", orderId) } });
    await expectFilesAsBefore(before);
  });

  it("refuses a body that is not a multipart form", async () => {
    const reply = await upload("{}", { "Content-Type": "application/json" });
    expect(reply.status).toBe(400);
  });

  it("refuses a missing or bad token with 401 and never 403", async () => {
    for (const header of [undefined, "Bearer nope"]) {
      const response = await fetch(`${server.url}api/addFile`, {
        method: "POST",
        headers: {
          "Content-Type": `multipart/form-data; boundary=${BOUNDARY}`,
          ...(header === undefined ? {} : { Authorization: header }),
        },
        body: form(folder()),
      });
      expect(response.status).toBe(401);
    }
  });

  it("keeps staff users from attaching files to staff records", async () => {
    const staffUser = readStaff(server).find((s) => s.role === "staff")!;
    const staffToken = await server.signIn(staffUser.email!);
    const response = await fetch(`${server.url}api/addFile`, {
      method: "POST",
      headers: {
        Authorization: `Bearer ${staffToken}`,
        "Content-Type": `multipart/form-data; boundary=${BOUNDARY}`,
      },
      body: form([
        ...folder(staffUser.staffId, "staff"),
        { name: "file", filename: "a", type: "", data: Buffer.from("x") },
      ]),
    });
    expect(response.status).toBe(400);
  });
});

/** Sends an upload over a raw connection; resolves with the answer (and whether 100 came). */
function rawUpload(
  headers: Record<string, string | number>,
  send: (write: (chunk: Buffer) => boolean, answered: () => boolean) => Promise<void>,
): Promise<{ status: number; body: any; continued: boolean }> {
  return new Promise((resolve, reject) => {
    let continued = false;
    let answered = false;
    const req = request(`${server.url}api/addFile`, {
      method: "POST",
      headers: {
        Authorization: `Bearer ${token}`,
        "Content-Type": `multipart/form-data; boundary=${BOUNDARY}`,
        ...headers,
      },
    });
    const go = () =>
      send(
        (chunk) => req.write(chunk),
        () => answered,
      )
        .then(() => req.end())
        .catch(reject);
    req.on("continue", () => {
      continued = true;
      void go();
    });
    req.on("response", (res) => {
      answered = true;
      const chunks: Buffer[] = [];
      res.on("data", (c: Buffer) => chunks.push(c));
      res.on("end", () =>
        resolve({
          status: res.statusCode ?? 0,
          body: JSON.parse(Buffer.concat(chunks).toString("utf8")),
          continued,
        }),
      );
    });
    req.on("error", reject);
    // A request that asks first sends its body once told to go on.
    if (headers.Expect !== "100-continue") void go();
  });
}

const head = () =>
  Buffer.from(
    `--${BOUNDARY}\r\nContent-Disposition: form-data; name="folder_entity"\r\n\r\norder\r\n` +
      `--${BOUNDARY}\r\nContent-Disposition: form-data; name="folder_document_id"\r\n\r\n${orderId}\r\n` +
      `--${BOUNDARY}\r\nContent-Disposition: form-data; name="file"; filename="big.bin"\r\n` +
      "Content-Type: application/octet-stream\r\n\r\n",
  );

describe("the upload limit", () => {
  it("refuses a declared length over it before reading, to a client still sending", async () => {
    const before = storedFiles();
    const reply = await rawUpload(
      { "Content-Length": 10 * LIMIT_BYTES },
      async (write, answered) => {
        write(head());
        for (let sent = 0; sent < 9 * LIMIT_BYTES && !answered(); sent += 1024) {
          write(Buffer.alloc(1024, 1));
          await new Promise((resolve) => setTimeout(resolve, 1));
        }
      },
    );
    expect(reply.status).toBe(413);
    expect(reply.body).toEqual({ error: TOO_LARGE });
    await expectFilesAsBefore(before);
  });

  it("answers an upload that asks first with 413 instead of 100", async () => {
    const reply = await rawUpload(
      { "Content-Length": 10 * LIMIT_BYTES, Expect: "100-continue" },
      async () => {},
    );
    expect(reply).toEqual({ status: 413, body: { error: TOO_LARGE }, continued: false });
  });

  it("tells an upload that asks first and fits to go on", async () => {
    const body = form([
      ...folder(),
      { name: "file", filename: "asked.txt", type: "text/plain", data: Buffer.from("hi") },
    ]);
    const reply = await rawUpload(
      { "Content-Length": body.length, Expect: "100-continue" },
      async (write) => {
        write(body);
      },
    );
    expect(reply).toMatchObject({ status: 200, continued: true });
  });

  it("refuses a streamed body once it passes the limit and removes the partial file", async () => {
    const before = storedFiles();
    const reply = await rawUpload({ "Transfer-Encoding": "chunked" }, async (write, answered) => {
      write(head());
      for (let sent = 0; sent < 20 * LIMIT_BYTES && !answered(); sent += 1024) {
        write(Buffer.alloc(1024, 2));
        await new Promise((resolve) => setTimeout(resolve, 1));
      }
    });
    expect(reply).toMatchObject({ status: 413, body: { error: TOO_LARGE } });
    await expectFilesAsBefore(before);
  });

  it("takes a file just under it", async () => {
    const reply = await upload(
      form([
        ...folder(),
        { name: "file", filename: "fits.bin", type: "", data: Buffer.alloc(LIMIT_BYTES, 3) },
      ]),
    );
    expect(reply.status).toBe(200);
  });
});

describe("file lists", () => {
  it("filesFetch pushes the list to the caller's own sockets; fileMove pushes both", async () => {
    const socket = await watchSocket(server, token);
    watchers.push(socket);
    const reply = await upload(
      form([
        ...folder(),
        { name: "file", filename: "m.txt", type: "text/plain", data: Buffer.from("m") },
      ]),
    );
    const id = reply.body.file_id;
    socket.events.length = 0;
    const fetched = await server.post(
      "api/filesFetch",
      { document_id: orderId, options: { folder_entity: "order" } },
      { token },
    );
    expect(fetched.body).toEqual({});
    await socket.next(
      (event, payload) =>
        event === "emitWorkspacePatch" &&
        payload.workspaceId === orderId &&
        payload.patch.file_docs.some((f: any) => f._id === id),
    );

    socket.events.length = 0;
    const moved = await server.post(
      "api/fileMove",
      { file_id: id, target_document_id: otherOrderId, target_entity: "order" },
      { token },
    );
    expect(moved.status).toBe(200);
    // Processing steps push lists too; the move's are the ones without and with the file.
    await socket.next(
      (event, payload) =>
        event === "emitWorkspacePatch" &&
        payload.workspaceId === orderId &&
        !payload.patch.file_docs.some((f: any) => f._id === id),
    );
    await socket.next(
      (event, payload) =>
        event === "emitWorkspacePatch" &&
        payload.workspaceId === otherOrderId &&
        payload.patch.file_docs.some((f: any) => f._id === id),
    );
  });

  it.each([
    ["api/filesFetch", { document_id: "nope" }, 404],
    ["api/filesFetch", { document_id: "ORDER", options: { folder_entity: "company" } }, 400],
    ["api/fileMove", { file_id: "nope", target_document_id: "ORDER", target_entity: "order" }, 404],
    ["api/fileMove", { file_id: "FILE", target_document_id: "nope", target_entity: "order" }, 404],
    [
      "api/fileMove",
      { file_id: "FILE", target_document_id: "ORDER", target_entity: "company" },
      400,
    ],
    ["api/crudFetch", { entity: "file", document_id: "nope" }, 404],
  ])("%s with %j answers %i", async (apiPath, body, status) => {
    const file = await upload(
      form([...folder(), { name: "file", filename: "t.txt", type: "", data: Buffer.from("t") }]),
    );
    const sent = JSON.parse(
      JSON.stringify(body).replaceAll("ORDER", orderId).replaceAll("FILE", file.body.file_id),
    );
    expect((await server.post(apiPath, sent, { token })).status).toBe(status);
  });
});
