// The engine's effects in the page: file slices, the page's digest, timers,
// the console and the leave-page question.

import type { UploadEngineDeps, UploadFile } from "./engine.ts";
import { browserTransport } from "./transport.ts";

/** Lower-case hex text of the SHA-256 of the bytes. */
export async function sha256Hex(bytes: Blob): Promise<string> {
  const digest = await crypto.subtle.digest("SHA-256", await bytes.arrayBuffer());
  return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, "0")).join("");
}

function askBeforeLeaving(event: BeforeUnloadEvent) {
  event.preventDefault();
}

export function browserEngineDeps(): UploadEngineDeps<File & UploadFile> {
  return {
    transport: browserTransport(),
    readRange: (file, start, end) => Promise.resolve(file.slice(start, end)),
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
