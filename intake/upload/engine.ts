// The upload engine: one queue of files and one loop that uploads them one at
// a time, small files in one request and large ones in checked parts, then
// reloads the server's list. It has no React and no DOM: the transport, the
// timers, the file reading and the hashing are handed in.

import { asRecord, isRecord, nonEmptyString, stringOf } from "../../client/decode/json.ts";
import { chunkedProgress, partRanges, sentInParts, type PartRange } from "./plan.ts";
import { contentTypeOf, localDateText, queueRow, serverRows, type UploadRow } from "./rows.ts";
import type { FormFieldValue, IntakeTransport } from "./transport.ts";

export interface UploadFile {
  name: string;
  type: string;
  size: number;
}

export interface UploadEngineDeps<F extends UploadFile> {
  transport: IntakeTransport;
  /** The bytes from `start` up to `end` of the file. */
  readRange: (file: F, start: number, end: number) => Promise<Blob>;
  /** The lower-case hex SHA-256 of the bytes. */
  sha256: (bytes: Blob) => Promise<string>;
  /**
   * Whether the next part of the file may be read and hashed while the one
   * before it is sent: only where a read part holds no bytes of its own (a
   * slice of a chosen file, read from disk when sent), so the page still holds
   * one part's bytes at a time. Without it each part is read after the one
   * before has been sent.
   */
  readAhead?: (file: F) => boolean;
  sleep: (ms: number) => Promise<void>;
  now: () => number;
  log: (prefix: string, error: unknown) => void;
  /** Told whether leaving the page should be questioned (rows waiting or uploading). */
  leaveGuard?: (active: boolean) => void;
  localDate?: (text: string) => string;
}

export interface UploadEngine<F extends UploadFile> {
  /** The queue rows followed by the server rows; a new array after every change. */
  rows: () => readonly UploadRow[];
  subscribe: (listener: () => void) => () => void;
  /**
   * Appends one waiting row per file and starts the loop unless it runs.
   * Resolves when the loop has ended. Does nothing without files or without
   * an address and token.
   */
  upload(files: readonly F[]): Promise<void>;
  /** Reloads the server rows; a failure is logged and keeps the previous ones. */
  reloadServerRows(): Promise<void>;
  /** Stops the loop before its next file; later row changes are dropped. */
  dispose(): void;
}

export const WAIT_AFTER_SUCCESS_MS = 400;
export const WAIT_AFTER_FAILURE_MS = 1500;
/** Waits before a part's second and third attempts. */
export const PART_RETRY_WAITS_MS = [1000, 2000] as const;

/** A failed step; `retryable` marks failures a part may be sent again after. */
export class UploadFailure extends Error {
  readonly retryable: boolean;
  constructor(message: string, retryable = false) {
    super(message);
    this.name = "UploadFailure";
    this.retryable = retryable;
  }
}

const NETWORK_ERROR = "Network error";

function parsed(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

function isSuccess(status: number): boolean {
  return status >= 200 && status <= 299;
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

interface ReadPart {
  blob: Blob;
  sha256: string;
}

interface OpenUpload {
  intake_id: unknown;
  key: string;
  uploadId: string;
}

export function createUploadEngine<F extends UploadFile>(
  deps: UploadEngineDeps<F>,
): UploadEngine<F> {
  const { transport } = deps;
  const localDate = deps.localDate ?? localDateText;
  const listeners = new Set<() => void>();
  const files = new Map<string, F>();
  let queue: UploadRow[] = [];
  let server: UploadRow[] = [];
  let snapshot: readonly UploadRow[] = [];
  let serial = 0;
  let disposed = false;
  let loop: Promise<void> | null = null;
  let guarded = false;
  // Read through a call: the flag changes while the loop awaits.
  const stopped = () => disposed;

  function changed() {
    snapshot = [...queue, ...server];
    const active = queue.some((row) => row.status === "waiting" || row.status === "uploading");
    if (active !== guarded) {
      guarded = active;
      deps.leaveGuard?.(active);
    }
    for (const listener of listeners) listener();
  }

  function patch(id: string, change: Partial<UploadRow>) {
    if (disposed) return;
    // Progress events come several times a second while the rounded
    // percentage stays put; a change that changes nothing redraws nothing.
    const row = queue.find((entry) => entry.id === id);
    const keys = Object.keys(change) as (keyof UploadRow)[];
    if (row === undefined || keys.every((key) => row[key] === change[key])) return;
    queue = queue.map((entry) => (entry.id === id ? { ...entry, ...change } : entry));
    changed();
  }

  async function postJson(path: string, body: unknown): Promise<unknown> {
    let answer;
    try {
      answer = await transport.postJson(path, body);
    } catch {
      throw new UploadFailure(NETWORK_ERROR, true);
    }
    const value = parsed(answer.text);
    if (!isSuccess(answer.status)) {
      const record = asRecord(value);
      throw new UploadFailure(
        nonEmptyString(record?.error) ??
          nonEmptyString(record?.details) ??
          `Server error ${String(answer.status)}`,
        answer.status >= 500,
      );
    }
    return value;
  }

  async function postForm(
    path: string,
    fields: ReadonlyArray<readonly [string, FormFieldValue]>,
    onProgress: (percent: number) => void,
  ): Promise<unknown> {
    let answer;
    try {
      answer = await transport.postForm(path, fields, onProgress);
    } catch {
      throw new UploadFailure(NETWORK_ERROR, true);
    }
    if (!isSuccess(answer.status)) {
      const refusedChecksum = answer.status === 400 && answer.text.includes("Checksum mismatch");
      throw new UploadFailure(
        `Server error ${String(answer.status)}: ${answer.text}`,
        answer.status >= 500 || refusedChecksum,
      );
    }
    // A success whose body is no JSON still counts; callers that need an
    // answer check it themselves.
    return parsed(answer.text);
  }

  async function sendWhole(row: UploadRow, file: F) {
    patch(row.id, { status: "uploading", progress: 0 });
    const blob = await deps.readRange(file, 0, file.size);
    await postForm("api/intakeUpload", [["file", { blob, filename: file.name }]], (percent) => {
      patch(row.id, { progress: Math.round(percent) });
    });
    patch(row.id, { status: "uploaded", progress: 100 });
  }

  async function readPart(file: F, range: PartRange): Promise<ReadPart> {
    const blob = await deps.readRange(file, range.start, range.end);
    return { blob, sha256: await deps.sha256(blob) };
  }

  async function sendPart(
    row: UploadRow,
    file: F,
    range: PartRange,
    count: number,
    open: OpenUpload,
    { blob, sha256 }: ReadPart,
  ): Promise<unknown> {
    const n = range.partNumber;
    for (let attempt = 1; ; attempt += 1) {
      patch(row.id, { progress: chunkedProgress(n, count, 0) });
      try {
        const answer = await postForm(
          "api/intakeUploadPart",
          [
            ["key", open.key],
            ["uploadId", open.uploadId],
            ["partNumber", String(n)],
            ["sha256", sha256],
            ["chunk", { blob, filename: `${file.name}.part-${String(n)}` }],
          ],
          (percent) => {
            patch(row.id, { progress: chunkedProgress(n, count, percent) });
          },
        );
        const part = asRecord(answer)?.part;
        if (!isRecord(part)) {
          throw new UploadFailure(`The server's answer to part ${String(n)} is unreadable`);
        }
        return part;
      } catch (error) {
        const wait = PART_RETRY_WAITS_MS[attempt - 1];
        if (!(error instanceof UploadFailure && error.retryable) || wait === undefined) throw error;
        await deps.sleep(wait);
      }
    }
  }

  async function sendInParts(row: UploadRow, file: F) {
    const contentType = contentTypeOf(file.name, file.type);
    const started = asRecord(
      await postJson("api/intakeUploadStart", {
        filename: file.name,
        contentType,
        size: file.size,
      }),
    );
    const key = stringOf(started?.key);
    const uploadId = stringOf(started?.uploadId);
    if (started === null || key === undefined || uploadId === undefined) {
      throw new UploadFailure("The server did not open the upload");
    }
    const open: OpenUpload = { intake_id: started.intake_id, key, uploadId };
    const ranges = partRanges(file.size);
    patch(row.id, { status: "uploading", progress: 0, type: contentType });
    try {
      const parts: unknown[] = [];
      const ahead = deps.readAhead?.(file) === true;
      let next: Promise<ReadPart> | undefined;
      for (const [index, range] of ranges.entries()) {
        const read = await (next ?? readPart(file, range));
        const following = ranges[index + 1];
        next = ahead && following !== undefined ? readPart(file, following) : undefined;
        // A failure here is met when the part is awaited; a send that fails first leaves it unread.
        next?.catch(() => undefined);
        parts.push(await sendPart(row, file, range, ranges.length, open, read));
      }
      await postJson("api/intakeUploadComplete", { ...open, parts });
    } catch (error) {
      try {
        await postJson("api/intakeUploadAbort", { ...open, error: messageOf(error) });
      } catch {
        // The abort only lets the server drop the parts early; its failure changes nothing here.
      }
      throw error;
    }
    patch(row.id, { status: "uploaded", progress: 100 });
  }

  async function uploadOne(row: UploadRow) {
    const file = files.get(row.id);
    if (file === undefined) return;
    try {
      if (sentInParts(file.size)) await sendInParts(row, file);
      else await sendWhole(row, file);
      await deps.sleep(WAIT_AFTER_SUCCESS_MS);
    } catch (error) {
      deps.log("Upload error:", error);
      patch(row.id, { status: "failed", progress: undefined, error: messageOf(error) });
      await deps.sleep(WAIT_AFTER_FAILURE_MS);
    } finally {
      files.delete(row.id);
    }
  }

  async function run() {
    for (;;) {
      if (disposed) return;
      const next = queue.find((row) => row.status === "waiting");
      if (next !== undefined) {
        await uploadOne(next);
        continue;
      }
      await reloadServerRows();
      if (stopped()) return;
      // A batch added during the reload is uploaded before the rows are tidied.
      if (queue.some((row) => row.status === "waiting")) continue;
      queue = queue.filter((row) => row.status !== "uploaded");
      changed();
      return;
    }
  }

  async function reloadServerRows() {
    if (!transport.ready()) return;
    let value: unknown;
    try {
      const answer = await transport.postJson("api/intakeFetch", {});
      value = JSON.parse(answer.text) as unknown;
    } catch (error) {
      deps.log("intakeFetch error:", error);
      return;
    }
    if (disposed) return;
    server = serverRows(value, localDate);
    changed();
  }

  return {
    rows: () => snapshot,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    upload(list) {
      if (disposed || list.length === 0 || !transport.ready()) return loop ?? Promise.resolve();
      const now = deps.now();
      for (const file of list) {
        serial += 1;
        const row = queueRow(file, serial, now);
        files.set(row.id, file);
        queue = [...queue, row];
      }
      changed();
      loop ??= run().finally(() => {
        loop = null;
      });
      return loop;
    },
    reloadServerRows,
    dispose() {
      disposed = true;
      if (guarded) {
        guarded = false;
        deps.leaveGuard?.(false);
      }
      listeners.clear();
    },
  };
}
