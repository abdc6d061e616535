// Waiting in tests against the running demo server, where answers and pushes
// arrive in their own time.

export async function waitFor(
  what: string,
  ready: () => boolean,
  timeoutMs = 30000,
): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  while (!ready()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

/** A browser signal that never fires (page visibility, going online). */
export const neverChanges = { subscribe: () => () => undefined };
