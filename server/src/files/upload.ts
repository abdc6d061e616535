import busboy from "busboy";
import { createWriteStream, type WriteStream } from "node:fs";
import { rename, rm } from "node:fs/promises";
import type { IncomingMessage, ServerResponse } from "node:http";
import type { Readable } from "node:stream";
import { bearerToken, type Session } from "../auth/tokens";
import { closeAfterAnswer } from "../http/body";
import { applyCors } from "../http/cors";
import type { Services } from "../http/routes";
import { newId } from "../records/save";

/** The upload path, without its leading slash. */
export const ADD_FILE_PATH = "api/addFile";
/** Largest file by default, in MB (MiB). */
export const DEFAULT_UPLOAD_LIMIT_MB = 100;
const MB = 1024 * 1024;
/** Room for the form's fields and part headers beside the file, in a declared length. */
const FORM_ALLOWANCE = 64 * 1024;
/** Longest file name, in UTF-8 bytes. */
const MAX_NAME_BYTES = 255;

export interface UploadSettings {
  /** Largest file, in MB; fractions allowed (tests use tiny limits). */
  limitMb: number;
}

export function tooLargeMessage(limitMb: number): string {
  return `File too large: the limit is ${limitMb} MB`;
}

/** Whether `name` may name an uploaded file: not empty, `.` or `..`, no separators or control characters, at most 255 bytes. */
export function isGoodFileName(name: string): boolean {
  if (name === "" || name === "." || name === "..") return false;
  // eslint-disable-next-line no-control-regex
  if (/[/\\\u0000-\u001f\u007f]/.test(name)) return false;
  return Buffer.byteLength(name, "utf8") <= MAX_NAME_BYTES;
}

/** Whether this request is an upload (preflights go to the API's own handler). */
export function isUpload(req: IncomingMessage): boolean {
  if (req.method === "OPTIONS") return false;
  try {
    return (
      new URL(req.url ?? "/", "http://localhost").pathname.replace(/^\/+/, "") === ADD_FILE_PATH
    );
  } catch {
    return false;
  }
}

function answer(res: ServerResponse, status: number, body: unknown): void {
  const text = JSON.stringify(body);
  res.writeHead(status, {
    "Content-Type": "application/json; charset=utf-8",
    "Content-Length": Buffer.byteLength(text),
    "Cache-Control": "no-store",
  });
  res.end(text);
}

/**
 * Answers a refusal to a client that may still be sending: the rest of the
 * body is read and dropped (up to a cap) so the client reads the answer.
 */
function refuse(
  req: IncomingMessage,
  res: ServerResponse,
  status: number,
  error: string,
  headers: Record<string, string> = {},
): void {
  if (res.headersSent) return;
  for (const [name, value] of Object.entries(headers)) res.setHeader(name, value);
  res.setHeader("Connection", "close");
  closeAfterAnswer(req, res);
  answer(res, status, { error });
}

/**
 * Checks what can be checked before the body is read: the token, the form
 * type and a declared length. Answers the session, or refuses and answers
 * undefined.
 */
export function checkUploadStart(
  services: Services,
  settings: UploadSettings,
  req: IncomingMessage,
  res: ServerResponse,
): Session | undefined {
  applyCors(req, res);
  if (req.method !== "POST") {
    refuse(req, res, 405, "Method not allowed; use POST", { Allow: "POST" });
    return undefined;
  }
  const token = bearerToken(req.headers.authorization);
  const session = token === undefined ? undefined : services.tokens.resolve(token);
  if (session === undefined) {
    refuse(
      req,
      res,
      401,
      token === undefined ? "Missing access token" : "Invalid or expired access token",
      { "WWW-Authenticate": 'Bearer realm="vantle"' },
    );
    return undefined;
  }
  const type = req.headers["content-type"] ?? "";
  if (!/^multipart\/form-data\s*;.*boundary=/i.test(type)) {
    refuse(req, res, 400, "An upload must be a multipart form (multipart/form-data)");
    return undefined;
  }
  const declared = Number(req.headers["content-length"]);
  if (Number.isFinite(declared) && declared > settings.limitMb * MB + FORM_ALLOWANCE) {
    refuse(req, res, 413, tooLargeMessage(settings.limitMb));
    return undefined;
  }
  return session;
}

/**
 * `api/addFile`: a multipart form with `folder_entity` and
 * `folder_document_id` before one file part. The bytes stream to
 * `<data>/files/<new id>.part` and are renamed when complete; answers
 * `{ file_id }`.
 */
export function handleUpload(
  services: Services,
  settings: UploadSettings,
  req: IncomingMessage,
  res: ServerResponse,
): void {
  const session = checkUploadStart(services, settings, req, res);
  if (session === undefined) return;
  receive(services, settings, session, req, res);
}

/** Reads the form of an upload whose start was checked. */
export function receive(
  services: Services,
  settings: UploadSettings,
  session: Session,
  req: IncomingMessage,
  res: ServerResponse,
): void {
  const files = services.files;
  const limitBytes = Math.floor(settings.limitMb * MB);
  let parser: busboy.Busboy;
  try {
    parser = busboy({
      headers: req.headers,
      preservePath: true,
      defParamCharset: "utf8",
      // One byte over the limit is what tells a file too large from one that fits.
      limits: { fileSize: limitBytes + 1, files: 2, fields: 20, fieldSize: 4096, parts: 24 },
    });
  } catch {
    refuse(req, res, 400, "An upload must be a multipart form (multipart/form-data)");
    return;
  }

  const fields: Record<string, string> = {};
  let done = false;
  let folder: { entity: string; documentId: string } | undefined;
  let stored: { id: string; name: string; type: string; size: number } | undefined;
  let writing: Promise<void> | undefined;
  const partial: string[] = [];
  const outputs: WriteStream[] = [];

  /** Removes what this upload wrote, once its writes have stopped. */
  const removeAll = () => {
    const paths = partial.splice(0);
    const stopped = outputs.map(
      (out) =>
        new Promise<void>((resolve) => {
          if (out.closed) {
            resolve();
            return;
          }
          out.once("close", () => resolve());
          out.on("error", () => {});
          // A stream still opening would create its file after being stopped.
          if (out.pending) out.once("open", () => out.destroy());
          else out.destroy();
        }),
    );
    void Promise.all(stopped).then(() =>
      Promise.all(paths.map((file) => rm(file, { force: true }))),
    );
  };

  const fail = (status: number, error: string) => {
    if (done) return;
    done = true;
    req.unpipe(parser);
    parser.removeAllListeners();
    parser.on("error", () => {});
    removeAll();
    refuse(req, res, status, error);
  };

  const checkFolder = (): { entity: string; documentId: string } | string => {
    const entity = fields.folder_entity;
    const documentId = fields.folder_document_id;
    if (!entity || !documentId) {
      return "folder_entity and folder_document_id must come before the file";
    }
    const found = services.records.locate(documentId);
    if (found === undefined || found.record.temp === true || found.entity !== entity) {
      return `No ${entity} record with id ${documentId}`;
    }
    if (entity === "staff" && session.user.role === "staff") {
      return "Only admins and managers can attach files to staff records";
    }
    return { entity, documentId };
  };

  parser.on("field", (name, value) => {
    // A file part whose name could not be read arrives as a plain field.
    if (name === "file") fail(400, "Bad file name");
    fields[name] = value;
  });

  parser.on("file", (_name: string, stream: Readable, info: busboy.FileInfo) => {
    if (done) {
      stream.resume();
      return;
    }
    if (writing !== undefined) {
      fail(400, "Send one file per upload");
      stream.resume();
      return;
    }
    const checked = checkFolder();
    if (typeof checked === "string") {
      fail(400, checked);
      stream.resume();
      return;
    }
    folder = checked;
    const name = info.filename ?? "";
    if (!isGoodFileName(name)) {
      fail(400, "Bad file name");
      stream.resume();
      return;
    }
    const id = newId();
    const finalPath = files.pathOf(id);
    const partPath = `${finalPath}.part`;
    partial.push(partPath);
    const out = createWriteStream(partPath);
    outputs.push(out);
    let size = 0;
    stream.on("data", (chunk: Buffer) => {
      size += chunk.length;
    });
    stream.on("limit", () => {
      stream.unpipe(out);
      out.destroy();
      stream.resume();
      fail(413, tooLargeMessage(settings.limitMb));
    });
    writing = new Promise<void>((resolve, reject) => {
      out.on("error", reject);
      out.on("finish", () => {
        if (done) {
          resolve();
          return;
        }
        rename(partPath, finalPath)
          .then(() => {
            partial.splice(partial.indexOf(partPath), 1, finalPath);
            stored = { id, name, type: info.mimeType || "", size };
            resolve();
          })
          .catch(reject);
      });
    });
    writing.catch(() => {});
    // pipe() pauses the form while the disk catches up.
    stream.pipe(out);
  });

  parser.on("error", (err: Error) => fail(400, `Malformed upload: ${err.message}`));
  parser.on("partsLimit", () => fail(400, "Too many parts in the upload"));
  parser.on("filesLimit", () => fail(400, "Send one file per upload"));
  parser.on("fieldsLimit", () => fail(400, "Too many fields in the upload"));

  parser.on("close", () => {
    if (done) return;
    if (writing === undefined) {
      fail(400, "The upload holds no file");
      return;
    }
    writing
      .then(() => {
        if (done || stored === undefined || folder === undefined) return;
        done = true;
        services.files.store.insert({
          id: stored.id,
          entity: folder.entity,
          documentId: folder.documentId,
          name: stored.name,
          type: stored.type,
          size: stored.size,
          status: "Processing",
          pages: null,
          width: null,
          height: null,
          createdAt: services.now().toISOString(),
          createdBy: { id: session.user.id, name: session.user.name },
        });
        answer(res, 200, { file_id: stored.id });
        services.files.pushList(folder.documentId);
        services.files.process(stored.id);
      })
      .catch((err: unknown) => {
        services.log(`storing an upload failed: ${String(err)}`);
        if (done) return;
        done = true;
        removeAll();
        if (!res.headersSent) answer(res, 500, { error: "Internal server error" });
      });
  });

  req.on("close", () => {
    if (done || req.complete) return;
    done = true;
    removeAll();
  });
  req.pipe(parser);
}
