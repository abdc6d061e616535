import { describe, expect, it, vi } from "vitest";
import type { CommandAnswer, CommandArgs } from "../../client/host/index.ts";
import {
  batchErrorText,
  createUploader,
  refusalReason,
  uploadNameOf,
  type UploaderDeps,
  type UploadItem,
} from "./upload.ts";

type HostAnswer = CommandAnswer<"upload_file">;

/** A promise settled from outside, to end uploads in the order a test chooses. */
function deferred<T>() {
  let resolve: (value: T) => void = () => undefined;
  let reject: (error: unknown) => void = () => undefined;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

function setup(overrides: Partial<UploaderDeps> = {}) {
  const hostCalls: CommandArgs<"upload_file">[] = [];
  const answers = new Map<string, ReturnType<typeof deferred<HostAnswer>>>();
  const deps: UploaderDeps = {
    config: () => ({ clientApi: "https://org.example.com/", accessToken: "tok", env: "demo" }),
    uploadFile: (args) => {
      hostCalls.push(args);
      const answer = deferred<HostAnswer>();
      answers.set(args.path, answer);
      return answer.promise;
    },
    fetch: vi.fn(() => Promise.resolve(new Response("{}", { status: 200 }))),
    showError: vi.fn(),
    signOut: vi.fn(),
    newUploadId: () => `u${hostCalls.length + 1}`,
    ...overrides,
  };
  const count = { value: 0 };
  const counter = {
    startUploads: (n: number) => {
      count.value += n;
    },
    endUpload: () => {
      count.value -= 1;
    },
  };
  const upload = createUploader(deps);
  const folder = { entity: "order", documentId: "o1" };
  return {
    deps,
    hostCalls,
    count,
    answer: (path: string) => {
      const answer = answers.get(path);
      if (!answer) throw new Error(`no upload of ${path}`);
      return answer;
    },
    run: (items: readonly UploadItem[]) => upload(folder, items, counter),
  };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("the name and content type of an upload", () => {
  it.each<[string, UploadItem, string, string]>([
    ["a Windows path, by its last step", "C:\\docs\\scan.JPG", "scan.JPG", "image/jpeg"],
    ["a name without an extension", "/home/ann/README", "README", "application/octet-stream"],
    ["a PDF", "/tmp/report.v2.PDF", "report.v2.PDF", "application/pdf"],
    ["a path ending in a separator", "/tmp/folder/", "file", "application/octet-stream"],
    [
      "a drop with an empty type",
      { path: "/tmp/shot.png", name: "shot.png", type: "" },
      "shot.png",
      "image/png",
    ],
    [
      "a drop that names its type",
      { path: "/tmp/a.bin", name: "a.bin", type: "text/plain" },
      "a.bin",
      "text/plain",
    ],
    ["a web view file with no type", new File(["x"], "photo.jpeg"), "photo.jpeg", "image/jpeg"],
    [
      "a web view file with its type",
      new File(["x"], "notes.txt", { type: "text/plain" }),
      "notes.txt",
      "text/plain",
    ],
  ])("%s", (_, item, name, type) => {
    expect(uploadNameOf(item)).toEqual({ name, type });
  });
});

describe("the batch's error text", () => {
  it.each([
    [
      [{ name: "scan.pdf", reason: "File too large: the limit is 100 MB" }],
      "1 file not uploaded: scan.pdf (File too large: the limit is 100 MB)",
    ],
    [
      [
        { name: "scan.pdf", reason: "File too large: the limit is 100 MB" },
        { name: "a..b", reason: "Bad file name" },
      ],
      "2 files not uploaded: scan.pdf (File too large: the limit is 100 MB), a..b (Bad file name)",
    ],
    [
      ["a", "b", "c", "d", "e", "f", "g"].map((name) => ({ name, reason: "x" })),
      "7 files not uploaded: a (x), b (x), c (x), d (x), e (x), …",
    ],
  ])("names the files and the reasons (%#)", (failures, text) => {
    expect(batchErrorText(failures)).toBe(text);
  });

  it.each([
    [413, '{"error":"File too large: the limit is 100 MB"}', "File too large: the limit is 100 MB"],
    [502, "upstream went away", "upstream went away"],
    [500, "", "Internal Server Error"],
    [400, "{}", "Bad Request"],
    [503, "<html>".padEnd(400, "x"), "Service Unavailable"],
  ])("reads why a %i answer refused the file", (status, body, reason) => {
    expect(refusalReason(status, body)).toBe(reason);
  });
});

describe("an upload batch", () => {
  it("streams each path through the host with the record's fields, the token and its own id", async () => {
    const { run, hostCalls, answer } = setup();
    const done = run(["C:\\docs\\scan.JPG", "/tmp/README"]);
    await settle();
    expect(hostCalls).toEqual([
      {
        path: "C:\\docs\\scan.JPG",
        url: "https://org.example.com/api/addFile",
        token: "tok",
        fields: { folder_entity: "order", folder_document_id: "o1" },
        fileName: "scan.JPG",
        contentType: "image/jpeg",
        uploadId: "u1",
      },
      expect.objectContaining({
        path: "/tmp/README",
        fileName: "README",
        contentType: "application/octet-stream",
        uploadId: "u2",
      }),
    ]);
    answer("C:\\docs\\scan.JPG").resolve({ status: 200, body: '{"file_id":"f1"}' });
    answer("/tmp/README").resolve({ status: 200, body: '{"file_id":"f2"}' });
    await done;
  });

  it("sends a web view file as a form with the fields first and only the Authorization header", async () => {
    const { run, deps } = setup();
    await run([new File(["abc"], "scan.png")]);
    const [url, init] = vi.mocked(deps.fetch).mock.calls[0] ?? [];
    expect(url).toBe("https://org.example.com/api/addFile");
    expect(init?.method).toBe("POST");
    expect(init?.headers).toEqual({ Authorization: "Bearer tok" });
    const form = init?.body as FormData;
    expect([...form.keys()]).toEqual(["folder_entity", "folder_document_id", "file"]);
    const file = form.get("file") as File;
    expect([file.name, file.type, await file.text()]).toEqual(["scan.png", "image/png", "abc"]);
  });

  it("raises the count by the batch and lowers it as each request ends, failed or not", async () => {
    const { run, count, answer, deps } = setup();
    const done = run(["/a.pdf", "/b.pdf", "/c.pdf"]);
    await settle();
    expect(count.value).toBe(3);
    answer("/b.pdf").resolve({ status: 200, body: "{}" });
    await settle();
    expect(count.value).toBe(2);
    answer("/a.pdf").reject("cannot open /a.pdf: No such file or directory (os error 2)");
    await settle();
    expect(count.value).toBe(1);
    expect(deps.showError).not.toHaveBeenCalled();
    answer("/c.pdf").resolve({
      status: 413,
      body: '{"error":"File too large: the limit is 100 MB"}',
    });
    await done;
    expect(count.value).toBe(0);
    expect(deps.showError).toHaveBeenCalledTimes(1);
    expect(deps.showError).toHaveBeenCalledWith(
      "2 files not uploaded: a.pdf (cannot open /a.pdf: No such file or directory (os error 2)), " +
        "c.pdf (File too large: the limit is 100 MB)",
    );
  });

  it("ends the session once on a refused token and shows no toast", async () => {
    const { run, answer, deps, count } = setup();
    const done = run(["/a.pdf", "/b.pdf", "/c.pdf"]);
    await settle();
    answer("/a.pdf").resolve({ status: 401, body: '{"error":"Sign in again"}' });
    answer("/b.pdf").resolve({ status: 401, body: "" });
    answer("/c.pdf").resolve({ status: 400, body: '{"error":"Bad file name"}' });
    await done;
    expect(deps.signOut).toHaveBeenCalledTimes(1);
    expect(deps.showError).not.toHaveBeenCalled();
    expect(count.value).toBe(0);
  });

  it("a refused web view file ends the session too", async () => {
    const fetch = vi.fn(() => Promise.resolve(new Response("{}", { status: 401 })));
    const { run, deps } = setup({ fetch });
    await run([new File(["x"], "a.txt")]);
    expect(deps.signOut).toHaveBeenCalledTimes(1);
  });

  it("without a server address uploads nothing and names every file", async () => {
    const { run, deps, hostCalls, count } = setup({
      config: () => ({ clientApi: null, accessToken: null, env: "local" }),
    });
    await run(["/a.pdf"]);
    expect(hostCalls).toEqual([]);
    expect(count.value).toBe(0);
    expect(deps.showError).toHaveBeenCalledWith(
      "1 file not uploaded: a.pdf (No server address is set for the local environment)",
    );
  });

  it("an empty batch changes nothing", async () => {
    const { run, count, hostCalls } = setup();
    await run([]);
    expect([count.value, hostCalls.length]).toEqual([0, 0]);
  });
});
