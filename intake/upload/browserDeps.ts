// The engine's effects in the page: file slices (and the host's range reads
// of dropped files), the page's digest, timers, the console and the
// leave-page question.

import { invoke } from "../../client/host/index.ts";
import type { UploadEngineDeps } from "./engine.ts";
import { intakeRangeReader, type IntakeFile } from "./pathFiles.ts";
import { browserTransport } from "./transport.ts";

/**
 * Lets go of the buffer's bytes now (it is left detached, empty). The web
 * view frees large spent buffers only at a later collection: hashing the 16
 * MiB parts of a 1 GiB file kept about 200 MB of them. Where `transfer` is
 * missing the collector frees them as before.
 */
function release(buffer: ArrayBuffer) {
  (buffer as { transfer?: (length: number) => ArrayBuffer }).transfer?.(0);
}

/** Lower-case hex text of the SHA-256 of the bytes. */
export async function sha256Hex(bytes: Blob): Promise<string> {
  const buffer = await bytes.arrayBuffer();
  try {
    const digest = await crypto.subtle.digest("SHA-256", buffer);
    return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, "0")).join(
      "",
    );
  } finally {
    // The digest has copied the bytes when it was asked.
    release(buffer);
  }
}

function askBeforeLeaving(event: BeforeUnloadEvent) {
  event.preventDefault();
}

export function browserEngineDeps(): UploadEngineDeps<IntakeFile> {
  return {
    transport: browserTransport(),
    readRange: intakeRangeReader((path, offset, length) =>
      invoke("read_file_range", { path, offset, length }),
    ),
    // A slice of a chosen file holds no bytes until it is read; a dropped
    // file's part is read into the page, so only one is held at a time.
    readAhead: (file) => file instanceof File,
    sha256: sha256Hex,
    sleep: (ms) =>
      new Promise((resolve) => {
        setTimeout(resolve, ms);
      }),
    now: () => Date.now(),
    log: (prefix, error) => {
      console.error(prefix, error);
    },
    leaveGuard: (active) => {
      if (active) window.addEventListener("beforeunload", askBeforeLeaving);
      else window.removeEventListener("beforeunload", askBeforeLeaving);
    },
  };
}
