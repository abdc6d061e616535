import busboy from "busboy";
import { createHash } from "node:crypto";
import { createWriteStream, type WriteStream } from "node:fs";
import { rm } from "node:fs/promises";
import type { IncomingMessage } from "node:http";
import type { Readable } from "node:stream";
import { HttpError } from "./errors";

/** Where a form's file goes, when it is not a new file of its own. */
export interface FileTarget {
  path: string;
  /**
   * Writes into the existing file at `path` from this byte on, leaving its
   * other bytes; the file stays when the form fails. Without it the file is
   * created (or emptied) and removed when the form fails.
   */
  at?: number;
  /** Sees each chunk of the file as it arrives, before it is written. */
  onChunk?: (chunk: Buffer) => void;
}

/** What a form with one file may hold, and where its file goes. */
export interface FormSpec {
  /** Field name of the one file part. */
  fileField: string;
  /** Largest file, in bytes; a larger one is refused with 413 and `tooLarge`. */
  maxFileBytes: number;
  tooLarge: string;
  /**
   * Called when the file part begins, with the fields sent before it; answers
   * the path to write the file to (or a target inside an existing file), or
   * throws an HttpError to refuse the form.
   */
  open(
    fields: Readonly<Record<string, string>>,
    filename: string,
    type: string,
  ): string | FileTarget;
}

export interface ReceivedFile {
  /** Where the bytes were written (the path `open` answered, or its target's). */
  path: string;
  filename: string;
  type: string;
  size: number;
  /** SHA-256 of the bytes, lower-case hex, taken on the way to disk. */
  sha256: string;
}

export interface ReceivedForm {
  fields: Record<string, string>;
  file: ReceivedFile;
}

const NOT_A_FORM = "An upload must be a multipart form (multipart/form-data)";

/**
 * Streams a multipart form with one file part to disk, hashing the file on
 * the way; the body is never held whole. Resolves once the file is on disk.
 * Rejects with an HttpError (400 for a malformed form or a missing file, 413
 * for a file over the limit, or what `open` threw); the file written so far
 * is then removed and the request is no longer read, so the caller answers
 * and closes the connection.
 */
export function streamForm(req: IncomingMessage, spec: FormSpec): Promise<ReceivedForm> {
  return new Promise((resolve, reject) => {
    const type = req.headers["content-type"] ?? "";
    if (!/^multipart\/form-data\s*;.*boundary=/i.test(type)) {
      reject(HttpError.badRequest(NOT_A_FORM));
      return;
    }
    let parser: busboy.Busboy;
    try {
      parser = busboy({
        headers: req.headers,
        // Names keep any path they carry, so that such names can be refused.
        preservePath: true,
        defParamCharset: "utf8",
        // Reaching the limit is what tells busboy to stop: one byte more than fits.
        limits: {
          fileSize: spec.maxFileBytes + 1,
          files: 1,
          fields: 20,
          fieldSize: 4096,
          parts: 24,
        },
      });
    } catch {
      reject(HttpError.badRequest(NOT_A_FORM));
      return;
    }

    const fields: Record<string, string> = {};
    let settled = false;
    let out: WriteStream | undefined;
    let outPath: string | undefined;
    let keepOutput = false;
    let written: Promise<ReceivedFile> | undefined;

    const removeOutput = (): Promise<void> => {
      const file = outPath;
      const stream = out;
      if (file === undefined || stream === undefined) return Promise.resolve();
      const keep = keepOutput;
      const stopped = new Promise<void>((done) => {
        if (stream.closed) {
          done();
          return;
        }
        stream.once("close", () => done());
        stream.on("error", () => {});
        // A stream still opening would create its file after being stopped.
        if (stream.pending) stream.once("open", () => stream.destroy());
        else stream.destroy();
      });
      return stopped.then(() => (keep ? undefined : rm(file, { force: true }))).catch(() => {});
    };

    const fail = (err: unknown) => {
      if (settled) return;
      settled = true;
      req.unpipe(parser);
      parser.removeAllListeners();
      parser.on("error", () => {});
      // Answered once the partial file is gone, so a refusal leaves nothing behind.
      void removeOutput().then(() => reject(err));
    };

    parser.on("field", (name, value) => {
      if (name === spec.fileField) {
        fail(HttpError.badRequest(`Field ${spec.fileField} must be a file`));
        return;
      }
      fields[name] = value;
    });

    parser.on("file", (name: string, stream: Readable, info: busboy.FileInfo) => {
      if (settled) {
        stream.resume();
        return;
      }
      if (name !== spec.fileField) {
        stream.resume();
        fail(HttpError.badRequest(`Unexpected file in field ${name}`));
        return;
      }
      const filename = info.filename ?? "";
      const mimeType = info.mimeType ?? "";
      let opened: string | FileTarget;
      try {
        opened = spec.open(fields, filename, mimeType);
      } catch (err) {
        stream.resume();
        fail(err);
        return;
      }
      const into: FileTarget = typeof opened === "string" ? { path: opened } : opened;
      const target = into.path;
      outPath = target;
      keepOutput = into.at !== undefined;
      const output =
        into.at === undefined
          ? createWriteStream(target)
          : createWriteStream(target, { flags: "r+", start: into.at });
      out = output;
      const hash = createHash("sha256");
      const onChunk = into.onChunk;
      let size = 0;
      stream.on("data", (chunk: Buffer) => {
        size += chunk.length;
        hash.update(chunk);
        onChunk?.(chunk);
      });
      stream.on("limit", () => {
        stream.unpipe(output);
        stream.resume();
        fail(new HttpError(413, spec.tooLarge));
      });
      written = new Promise<ReceivedFile>((done, broke) => {
        output.on("error", broke);
        output.on("finish", () =>
          done({ path: target, filename, type: mimeType, size, sha256: hash.digest("hex") }),
        );
      });
      written.catch(() => {});
      // pipe() pauses the form while the disk catches up.
      stream.pipe(output);
    });

    parser.on("error", (err: Error) =>
      fail(HttpError.badRequest(`Malformed upload: ${err.message}`)),
    );
    parser.on("partsLimit", () => fail(HttpError.badRequest("Too many parts in the upload")));
    parser.on("filesLimit", () => fail(HttpError.badRequest("Send one file per upload")));
    parser.on("fieldsLimit", () => fail(HttpError.badRequest("Too many fields in the upload")));

    parser.on("close", () => {
      if (settled) return;
      if (written === undefined) {
        fail(HttpError.badRequest(`Missing field: ${spec.fileField}`));
        return;
      }
      written.then(
        (file) => {
          if (settled) return;
          settled = true;
          resolve({ fields, file });
        },
        (err: unknown) => fail(err),
      );
    });

    req.on("close", () => {
      if (!settled && !req.complete) fail(HttpError.badRequest("Request body was cut off"));
    });
    req.pipe(parser);
  });
}
