import type { IncomingMessage } from "node:http";
import { HttpError } from "./errors";

/** A request body decoded as a JSON object. */
export type JsonObject = Record<string, unknown>;

/** Bodies above this are refused with 413 (the API only carries small JSON documents). */
export const DEFAULT_BODY_LIMIT = 1024 * 1024;

/**
 * Past this much data the connection is cut instead of drained, so a runaway
 * client cannot keep the server reading for ever.
 */
const DRAIN_LIMIT = 64 * 1024 * 1024;

/**
 * Reads the whole request body as text.
 * Fails with 413 when it exceeds `limitBytes`; the rest of the body is still
 * read and discarded (up to a hard cap) so the client receives the answer
 * instead of a reset connection.
 */
export function readBodyText(req: IncomingMessage, limitBytes: number): Promise<string> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let received = 0;
    let tooLarge = false;

    const declared = Number(req.headers["content-length"]);
    if (Number.isFinite(declared) && declared > DRAIN_LIMIT) {
      req.destroy();
      reject(HttpError.payloadTooLarge(limitBytes));
      return;
    }

    req.on("data", (chunk: Buffer) => {
      received += chunk.length;
      if (received > DRAIN_LIMIT) {
        req.destroy();
        reject(HttpError.payloadTooLarge(limitBytes));
        return;
      }
      if (received > limitBytes) {
        tooLarge = true;
        chunks.length = 0;
        return;
      }
      chunks.push(chunk);
    });
    req.on("end", () => {
      if (tooLarge) reject(HttpError.payloadTooLarge(limitBytes));
      else resolve(Buffer.concat(chunks).toString("utf8"));
    });
    req.on("error", reject);
    // A client that goes away mid-body never sends "end".
    req.on("close", () => {
      if (!req.complete) reject(HttpError.badRequest("Request body was cut off"));
    });
  });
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
