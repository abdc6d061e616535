// How a file is cut for sending: whole below 64 MiB, else in parts of 16 MiB
// with a shorter last part.

export const PART_THRESHOLD = 64 * 1024 * 1024;
export const PART_SIZE = 16 * 1024 * 1024;

export interface PartRange {
  /** From 1. */
  partNumber: number;
  start: number;
  end: number;
}

export function sentInParts(size: number): boolean {
  return size >= PART_THRESHOLD;
}

/** The parts of a file sent in parts, in order. */
export function partRanges(size: number): PartRange[] {
  const count = Math.ceil(size / PART_SIZE);
  return Array.from({ length: count }, (_, index) => ({
    partNumber: index + 1,
    start: index * PART_SIZE,
    end: Math.min((index + 1) * PART_SIZE, size),
  }));
}

/** A row's progress while part `partNumber` of `partCount` is `partPercent` sent. */
export function chunkedProgress(
  partNumber: number,
  partCount: number,
  partPercent: number,
): number {
  const value = Math.round(((partNumber - 1 + partPercent / 100) / partCount) * 100);
  return Math.min(99, Math.max(0, value));
}
