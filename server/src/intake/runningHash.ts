import { createHash, type Hash } from "node:crypto";
import { PART_BYTES } from "./parts";
import type { HeldPart } from "./store";

/** The SHA-256 of an upload's parts 1 to `through`, each taken in as it arrived. */
interface Running {
  hash: Hash;
  through: number;
  bytes: number;
}

/** A copy of a running hash that a part arriving next extends with its bytes. */
export interface Extension {
  readonly from: Running;
  readonly hash: Hash;
}

function sameBytes(a: HeldPart | undefined, b: HeldPart): boolean {
  return a !== undefined && a.size === b.size && a.sha256 === b.sha256;
}

/**
 * The whole-file hash of each open upload, kept while its parts arrive in
 * order, so that completing needs no second read of the file. A part that
 * arrives out of order, or that changes the bytes of a part already taken in,
 * ends an upload's running hash for good; so does a restart (the state of a
 * hash cannot be stored). Completing then has to read the file.
 */
export class RunningHashes {
  private readonly runs = new Map<string, Running>();

  /** Starts the running hash of a new upload that holds no part yet. */
  open(uploadId: string): void {
    this.runs.set(uploadId, { hash: createHash("sha256"), through: 0, bytes: 0 });
  }

  /**
   * Part `partNumber` of `uploadId` begins to arrive. When it would come
   * right after the parts taken in so far, answers a copy of the running hash
   * to feed its bytes to; undefined otherwise.
   */
  begin(uploadId: string, partNumber: number): Extension | undefined {
    const run = this.runs.get(uploadId);
    if (run === undefined || run.through !== partNumber - 1) return undefined;
    // Parts sit at fixed offsets: the hash only runs on while the file has no gap.
    if (run.bytes !== run.through * PART_BYTES) return undefined;
    return { from: run, hash: run.hash.copy() };
  }

  /**
   * Part `part` arrived whole and is held, in place of `previous` (the copy
   * held when it began, if any); `extension` is what `begin` answered for it.
   */
  accepted(
    uploadId: string,
    part: HeldPart,
    previous: HeldPart | undefined,
    extension: Extension | undefined,
  ): void {
    const run = this.runs.get(uploadId);
    if (run === undefined) return;
    if (part.partNumber <= run.through) {
      // The same bytes sent again leave the running hash true.
      if (!sameBytes(previous, part)) this.runs.delete(uploadId);
      return;
    }
    if (extension?.from === run && run.through === part.partNumber - 1) {
      run.hash = extension.hash;
      run.through = part.partNumber;
      run.bytes += part.size;
    }
  }

  /** Part `partNumber` did not arrive whole, over bytes that may have been taken in. */
  failed(uploadId: string, partNumber: number): void {
    const run = this.runs.get(uploadId);
    if (run !== undefined && partNumber <= run.through) this.runs.delete(uploadId);
  }

  /**
   * The hash of the whole file when the running hash took in exactly its
   * `partCount` parts of `size` bytes in all; undefined when the file has to
   * be read instead. The running hash stays, so a completion that fails later
   * may ask again.
   */
  digest(uploadId: string, partCount: number, size: number): string | undefined {
    const run = this.runs.get(uploadId);
    if (run === undefined || run.through !== partCount || run.bytes !== size) return undefined;
    return run.hash.copy().digest("hex");
  }

  /** Drops the running hash of an upload that is closed. */
  forget(uploadId: string): void {
    this.runs.delete(uploadId);
  }
}
