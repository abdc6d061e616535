import { createHash } from "node:crypto";
import { createReadStream } from "node:fs";
import { HttpError } from "../http/errors";
import type { HeldPart } from "./store";

/** Every part of an upload but its last is exactly this long. */
export const PART_BYTES = 16 * 1024 * 1024;
/** Highest part number. */
export const MAX_PARTS = 10_000;

function isHash(value: unknown): value is string {
  return typeof value === "string" && /^[0-9a-fA-F]{64}$/.test(value);
}

/**
 * Checks a part list sent to complete an upload against the parts held:
 * numbered 1 to n, each equal to its held part, every part but the last
 * exactly PART_BYTES long, adding up to the started size, no part held that
 * the list leaves out. Fails with 400 naming the first wrong part.
 */
export function checkPartList(sent: readonly unknown[], held: readonly HeldPart[], size: number) {
  const byNumber = new Map(held.map((part) => [part.partNumber, part]));
  let total = 0;
  sent.forEach((entry, index) => {
    const expected = index + 1;
    const part =
      entry !== null && typeof entry === "object" ? (entry as Record<string, unknown>) : {};
    if (part.partNumber !== expected) {
      throw HttpError.badRequest(
        `Part ${expected} is missing: the list must number its parts from 1 without gaps`,
      );
    }
    const kept = byNumber.get(expected);
    if (kept === undefined) {
      throw HttpError.badRequest(`Part ${expected} was never received`);
    }
    if (
      part.size !== kept.size ||
      !isHash(part.sha256) ||
      part.sha256.toLowerCase() !== kept.sha256
    ) {
      throw HttpError.badRequest(`Part ${expected} differs from the part the server holds`);
    }
    if (expected < sent.length && kept.size !== PART_BYTES) {
      throw HttpError.badRequest(
        `Part ${expected} has ${kept.size} bytes; every part but the last has ${PART_BYTES}`,
      );
    }
    total += kept.size;
  });
  const extra = held.find((part) => part.partNumber > sent.length);
  if (extra !== undefined) {
    throw HttpError.badRequest(`Part ${extra.partNumber} is held but not in the list`);
  }
  if (total < size) {
    throw HttpError.badRequest(
      `Part ${sent.length + 1} is missing: the parts add up to ${total} of ${size} bytes`,
    );
  }
  if (total > size) {
    throw HttpError.badRequest(
      `Part ${sent.length} goes past the end: the parts add up to ${total} of ${size} bytes`,
    );
  }
}

const READ_BUFFER_BYTES = 1024 * 1024;

/** Where part `partNumber` starts in its upload's file. */
export function partOffset(partNumber: number): number {
  return (partNumber - 1) * PART_BYTES;
}

/** The SHA-256 of the file at `file`, read once from start to end. */
export async function hashFile(file: string): Promise<string> {
  const hash = createHash("sha256");
  // Reads of 1 MiB: the stream's default of 64 KiB waits on the disk far more often.
  for await (const chunk of createReadStream(file, { highWaterMark: READ_BUFFER_BYTES })) {
    hash.update(chunk as Buffer);
  }
  return hash.digest("hex");
}
