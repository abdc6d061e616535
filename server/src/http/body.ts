import type { IncomingMessage, ServerResponse } from "node:http";
import { HttpError } from "./errors";

/** A request body decoded as a JSON object. */
export type JsonObject = Record<string, unknown>;

/** Bodies above this are refused with 413 (the API only carries small JSON documents). */
export const DEFAULT_BODY_LIMIT = 1024 * 1024;

/**
 * Reads the whole request body as text.
 * Fails with 413 as soon as the body is known to exceed `limitBytes` (by its
 * declared length, or once that much has arrived), without reading the rest;
 * the caller answers, then closes with `closeAfterAnswer`.
 */
export function readBodyText(req: IncomingMessage, limitBytes: number): Promise<string> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let received = 0;

    const declared = Number(req.headers["content-length"]);
    if (Number.isFinite(declared) && declared > limitBytes) {
      reject(HttpError.payloadTooLarge(limitBytes));
      return;
    }

    const onData = (chunk: Buffer) => {
      received += chunk.length;
      if (received > limitBytes) {
        chunks.length = 0;
        req.off("data", onData);
        req.pause();
        reject(HttpError.payloadTooLarge(limitBytes));
        return;
      }
      chunks.push(chunk);
    };
    req.on("data", onData);
    req.on("end", () => resolve(Buffer.concat(chunks).toString("utf8")));
    req.on("error", reject);
    // A client that goes away mid-body never sends "end".
    req.on("close", () => {
      if (!req.complete) reject(HttpError.badRequest("Request body was cut off"));
    });
  });
}

/** How much of an unread body is still taken in, at most, after answering. */
const LINGER_BYTES = 64 * 1024 * 1024;
/** How long, at most, the connection stays open for it. */
const LINGER_MS = 5_000;

/**
 * Closes the connection of a request whose body was not read (it was too
 * large) once the answer is out, in a way the client can read that answer.
 *
 * Closing at once would drop what the client is still sending; its system
 * then answers with a reset, which often reaches the client before it has read
 * our answer, so it sees a reset connection instead of the 413. So only our
 * side is closed, and what still comes in is read and thrown away until the
 * client stops, or for at most LINGER_BYTES / LINGER_MS.
 *
 * REQUIRES: `res` carries `Connection: close` and has not been sent yet.
 */
export function closeAfterAnswer(req: IncomingMessage, res: ServerResponse): void {
  // Nothing left unread: Node's own close is right.
  if (req.readableEnded) return;
  const socket = req.socket;
  // Node ends a `Connection: close` answer with destroySoon(), which
  // destroys the socket as soon as the answer is written: close only our
  // side instead, and destroy below.
  socket.destroySoon = () => {
    socket.end();
  };
  let taken = 0;
  const stop = () => {
    clearTimeout(timer);
    socket.destroy();
  };
  const timer = setTimeout(stop, LINGER_MS);
  timer.unref();
  socket.once("close", () => clearTimeout(timer));
  req.on("data", (chunk: Buffer) => {
    taken += chunk.length;
    if (taken > LINGER_BYTES) stop();
  });
  req.once("end", () => {
    if (res.writableFinished) stop();
    else res.once("finish", stop);
  });
  req.resume();
}

/**
 * Decodes a request body as a JSON object.
 * An empty body counts as `{}` (the client sends `{}` for calls without data,
 * but tools like curl may send nothing). Anything that is not a JSON object
 * fails with 400.
 */
export function parseJsonObject(text: string): JsonObject {
  if (text.trim() === "") return {};
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch (err) {
    const detail = err instanceof Error ? err.message : String(err);
    throw HttpError.badRequest(`Malformed JSON in request body: ${detail}`);
  }
  if (value === null || typeof value !== "object" || Array.isArray(value)) {
    throw HttpError.badRequest("Request body must be a JSON object");
  }
  return value as JsonObject;
}
