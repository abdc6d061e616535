// Files the engine uploads: files chosen in the page (`File`, sliced in the
// page) and files dropped from the desktop, named by path and read from disk
// through the host one range at a time, so that no more than the part being
// sent is ever in the page's memory.

import type { DesktopFile } from "../../collab/index.ts";
import type { UploadFile } from "./engine.ts";

/** A dropped desktop file: read through the host by its path. */
export interface PathFile extends UploadFile {
  path: string;
}

/** What the engine of the view uploads. */
export type IntakeFile = File | PathFile;

/** The most the host answers to one range read. */
export const MAX_RANGE_BYTES = 16 * 1024 * 1024;

/** Reads at most `length` bytes of the file at `path` from `offset`: `read_file_range`. */
export type RangeReader = (path: string, offset: number, length: number) => Promise<Uint8Array>;

function isPathFile(file: IntakeFile): file is PathFile {
  return typeof (file as Partial<PathFile>).path === "string";
}

/** Detaches the buffer of an answer that owns all of it (it is left empty). */
function release(bytes: Uint8Array) {
  const buffer = bytes.buffer as ArrayBuffer & { transfer?: (length: number) => ArrayBuffer };
  if (bytes.byteOffset === 0 && bytes.byteLength === buffer.byteLength) buffer.transfer?.(0);
}

/**
 * The bytes from `start` up to `end` of a dropped file, read in host reads of
 * at most MAX_RANGE_BYTES, one after another. Throws when the file ends
 * before `end` (it shrank after it was dropped).
 */
export async function readPathRange(
  read: RangeReader,
  file: PathFile,
  start: number,
  end: number,
): Promise<Blob> {
  const pieces: Blob[] = [];
  for (let offset = start; offset < end;) {
    const bytes = await read(file.path, offset, Math.min(MAX_RANGE_BYTES, end - offset));
    if (bytes.length === 0) {
      throw new Error(`${file.name} is shorter than when it was dropped`);
    }
    offset += bytes.length;
    // The Blob keeps a copy of its own; the answer's bytes are let go now
    // instead of at the web view's next collection, which held several
    // parts' worth of them during a large upload.
    pieces.push(new Blob([bytes as Uint8Array<ArrayBuffer>]));
    release(bytes);
  }
  return new Blob(pieces);
}

/** The engine's reader: a chosen file is sliced, a dropped one read through the host. */
export function intakeRangeReader(
  read: RangeReader,
): (file: IntakeFile, start: number, end: number) => Promise<Blob> {
  return (file, start, end) =>
    isPathFile(file)
      ? readPathRange(read, file, start, end)
      : Promise.resolve(file.slice(start, end));
}

/**
 * The files of a drop the engine can take: page files as they are, desktop
 * files whose size the host measured (a folder has none and is left out).
 */
export function intakeFilesOf(files: readonly (DesktopFile | File)[]): IntakeFile[] {
  const taken: IntakeFile[] = [];
  for (const file of files) {
    if (file instanceof File) taken.push(file);
    else if (file.size !== undefined) taken.push({ ...file, size: file.size });
  }
  return taken;
}
