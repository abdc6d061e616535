// Test helpers of the workspace store.

import { vi } from "vitest";

/** A request function whose answers the test hands out one by one. */
export function deferredPostFetch() {
  const calls: {
    path: string;
    body: unknown;
    resolve: (v: unknown) => void;
    reject: (e: unknown) => void;
  }[] = [];
  const postFetch = vi.fn(
    (path: string, body?: unknown) =>
      new Promise<unknown>((resolve, reject) => {
        calls.push({ path, body, resolve, reject });
      }),
  );
  return { postFetch, calls };
}
