// A session over stand-in effect sources, for tests of the composition:
// fake sockets, manual timers, switchable visibility and online sources, a
// recorded reload and window events, and the sign-in state it registers its
// sign-out routine with.

import { vi } from "vitest";
import { createSignInState } from "../client/auth/signInState.ts";
import { FakeSocket, manualTimers, switchableSources } from "../client/realtime/testing.ts";
import { createClientStorage, memoryStore } from "../client/storage/index.ts";
import { createSession, type PointerSource, type SessionSources } from "./session.ts";

/** Pointer presses that never come. */
export const noPresses: PointerSource = { subscribe: () => () => undefined };

export interface TestSessionOptions {
  stored?: Record<string, string>;
  pointer?: PointerSource;
  fetch?: typeof fetch;
  drafts?: SessionSources["drafts"];
}

export function testSession({
  stored = {},
  pointer = noPresses,
  fetch,
  drafts,
}: TestSessionOptions = {}) {
  const backend = memoryStore(stored);
  const storage = createClientStorage(() => backend);
  const sockets: FakeSocket[] = [];
  const clock = manualTimers();
  const sources = switchableSources();
  const reload = vi.fn();
  const raise = vi.fn();
  const signIn = createSignInState({ storage, reload: vi.fn() });
  const session = createSession({
    connect: (url, options) => {
      const socket = new FakeSocket(url, options);
      sockets.push(socket);
      return socket;
    },
    timers: clock.timers,
    visibility: sources.visibility,
    online: sources.online,
    raise,
    pointer,
    reload,
    ...(fetch ? { fetch } : {}),
    ...(drafts ? { drafts } : {}),
    storage,
    registerLogout: signIn.registerLogout,
  });
  const socket = () => {
    const last = sockets.at(-1);
    if (!last) throw new Error("no connection was opened");
    return last;
  };
  return { session, backend, storage, sockets, socket, clock, sources, reload, raise, signIn };
}
