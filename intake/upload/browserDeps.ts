// The engine's effects in the page: file slices (and the host's range reads
// of dropped files), the page's digest, timers, the console and the
// leave-page question.

import { invoke } from "../../client/host/index.ts";
import type { UploadEngineDeps } from "./engine.ts";
import { intakeRangeReader, type IntakeFile } from "./pathFiles.ts";
import { browserTransport } from "./transport.ts";

/** Lower-case hex text of the SHA-256 of the bytes. */
export async function sha256Hex(bytes: Blob): Promise<string> {
  const digest = await crypto.subtle.digest("SHA-256", await bytes.arrayBuffer());
  return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, "0")).join("");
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
