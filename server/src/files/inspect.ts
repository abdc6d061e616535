import { open } from "node:fs/promises";
import type { FileFacts } from "./store";

/** The kinds of file processing checks by their bytes. */
export type CheckedKind = "pdf" | "png" | "jpeg";

/** The kind a file claims to be, by its content type or else its name's extension. */
export function declaredKind(type: string, name: string): CheckedKind | undefined {
  const lower = type.toLowerCase();
  if (lower === "application/pdf") return "pdf";
  if (lower === "image/png") return "png";
  if (lower === "image/jpeg" || lower === "image/jpg") return "jpeg";
  const ext = /\.([^.]+)$/.exec(name)?.[1]?.toLowerCase();
  if (ext === "pdf") return "pdf";
  if (ext === "png") return "png";
  if (ext === "jpg" || ext === "jpeg") return "jpeg";
  return undefined;
}

const PNG_MAGIC = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
/** How much of a file is read to find its kind and an image's size. */
const HEAD_BYTES = 256 * 1024;
const CHUNK_BYTES = 1024 * 1024;

/** An image's width and height from a JPEG's frame header, when the head holds one. */
function jpegSize(head: Buffer): { width: number; height: number } | undefined {
  let at = 2;
  while (at + 9 < head.length) {
    if (head[at] !== 0xff) return undefined;
    const marker = head[at + 1]!;
    if (marker === 0xff) {
      at += 1;
      continue;
    }
    const length = head.readUInt16BE(at + 2);
    const isFrame = marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker);
    if (isFrame) return { height: head.readUInt16BE(at + 5), width: head.readUInt16BE(at + 7) };
    at += 2 + length;
  }
  return undefined;
}

/** Counts the page objects of a PDF, reading it a chunk at a time. */
async function pdfPages(path: string): Promise<number> {
  const handle = await open(path, "r");
  try {
    const pattern = /\/Type\s*\/Page(?![a-zA-Z])/g;
    let pages = 0;
    let carry = "";
    const buffer = Buffer.alloc(CHUNK_BYTES);
    for (;;) {
      const { bytesRead } = await handle.read(buffer, 0, CHUNK_BYTES, null);
      if (bytesRead === 0) break;
      const text = carry + buffer.toString("latin1", 0, bytesRead);
      // Matches wholly inside the kept tail are counted with the next chunk.
      const keep = Math.min(32, text.length);
      const limit = text.length - keep;
      for (const match of text.matchAll(pattern)) if (match.index < limit) pages++;
      carry = text.slice(limit);
    }
    for (const _ of carry.matchAll(pattern)) pages++;
    return pages;
  } finally {
    await handle.close();
  }
}

/**
 * What a stored file is: a PDF with its page count, a PNG or JPEG with its
 * pixel size, or anything else as it is. A file that claims to be a PDF, PNG
 * or JPEG (by `type` or `name`) and is not fails.
 */
export async function inspectFile(path: string, type: string, name: string): Promise<FileFacts> {
  const handle = await open(path, "r");
  let head: Buffer;
  try {
    const buffer = Buffer.alloc(HEAD_BYTES);
    const { bytesRead } = await handle.read(buffer, 0, HEAD_BYTES, 0);
    head = buffer.subarray(0, bytesRead);
  } finally {
    await handle.close();
  }
  const declared = declaredKind(type, name);
  if (head.subarray(0, 5).toString("latin1") === "%PDF-") {
    if (declared !== undefined && declared !== "pdf") return { status: "Failed" };
    return { status: "Processed", pages: await pdfPages(path) };
  }
  if (head.length >= 24 && head.subarray(0, 8).equals(PNG_MAGIC)) {
    if (declared !== undefined && declared !== "png") return { status: "Failed" };
    return { status: "Processed", width: head.readUInt32BE(16), height: head.readUInt32BE(20) };
  }
  if (head.length >= 3 && head[0] === 0xff && head[1] === 0xd8 && head[2] === 0xff) {
    if (declared !== undefined && declared !== "jpeg") return { status: "Failed" };
    return { status: "Processed", ...(jpegSize(head) ?? {}) };
  }
  return declared === undefined ? { status: "Processed" } : { status: "Failed" };
}
