// Stand-ins for the channel's effect sources: a socket the test fires events
// on, timers that run when the test says, and visibility and online sources
// the test switches; and a channel opened over all of them.

import { vi } from "vitest";
import { createClientStorage, memoryStore } from "../storage/index.ts";
import {
  createRealtimeChannel,
  type ChannelDeps,
  type ChannelTimers,
  type ConnectionStatus,
  type OnlineSource,
  type RealtimeSocket,
  type VisibilitySource,
} from "./channel.ts";

export class FakeSocket implements RealtimeSocket {
  connected = false;
  readonly emitted: [string, ...unknown[]][] = [];
  connects = 0;
  disconnects = 0;
  private readonly handlers = new Map<string, ((...args: never[]) => void)[]>();

  constructor(
    readonly url: string,
    readonly options: unknown,
  ) {}

  on(event: string, handler: (...args: never[]) => void) {
    this.handlers.set(event, [...(this.handlers.get(event) ?? []), handler]);
    return this;
  }
  emit(event: string, ...args: unknown[]) {
    this.emitted.push([event, ...args]);
    return this;
  }
  connect() {
    this.connects += 1;
    return this;
  }
  disconnect() {
    this.disconnects += 1;
    if (this.connected) this.serverDisconnects("io client disconnect");
    return this;
  }

  /** Delivers an event from the server (or from the client library). */
  fire(event: string, ...args: unknown[]) {
    for (const handler of this.handlers.get(event) ?? []) {
      (handler as (...a: unknown[]) => void)(...args);
    }
  }
  serverConnects() {
    this.connected = true;
    this.fire("connect");
  }
  serverDisconnects(reason = "io server disconnect") {
    this.connected = false;
    this.fire("disconnect", reason);
  }
  refuses(message: string) {
    this.fire("connect_error", new Error(message));
  }
}

/** Timers that fire only when the test advances them. */
export function manualTimers() {
  let now = 0;
  let next = 1;
  const due = new Map<number, { at: number; callback: () => void }>();
  const timers: ChannelTimers = {
    setTimeout(callback, ms) {
      const handle = next++;
      due.set(handle, { at: now + ms, callback });
      return handle;
    },
    clearTimeout(handle) {
      due.delete(handle as number);
    },
  };
  return {
    timers,
    pending: () => due.size,
    advance(ms: number) {
      now += ms;
      for (const [handle, timer] of [...due].sort((a, b) => a[1].at - b[1].at)) {
        if (timer.at > now) continue;
        due.delete(handle);
        timer.callback();
      }
    },
  };
}

export function switchableSources() {
  let hidden = false;
  const visibilityListeners = new Set<() => void>();
  const onlineListeners = new Set<() => void>();
  const visibility: VisibilitySource = {
    isHidden: () => hidden,
    subscribe(listener) {
      visibilityListeners.add(listener);
      return () => visibilityListeners.delete(listener);
    },
  };
  const online: OnlineSource = {
    subscribe(listener) {
      onlineListeners.add(listener);
      return () => onlineListeners.delete(listener);
    },
  };
  return {
    visibility,
    online,
    listenerCount: () => visibilityListeners.size + onlineListeners.size,
    setHidden(value: boolean) {
      hidden = value;
      for (const listener of [...visibilityListeners]) listener();
    },
    goOnline() {
      for (const listener of [...onlineListeners]) listener();
    },
  };
}

/** The stored sign-in of the `demo` environment that `openedChannel` uses by default. */
export const SIGNED_IN = {
  systemEnv: "demo",
  demoClientApi: "https://org.example.com/",
  demoAccessToken: "tok-1",
};

/**
 * A channel over fake sockets, manual timers and switchable sources, opened
 * with the given stored entries and handlers; statuses are recorded.
 */
export function openedChannel(
  handlers: ChannelDeps["handlers"],
  stored: Record<string, string> = SIGNED_IN,
) {
  const store = memoryStore(stored);
  const sockets: FakeSocket[] = [];
  const clock = manualTimers();
  const sources = switchableSources();
  const reload = vi.fn();
  const log = vi.fn();
  const channel = createRealtimeChannel({
    connect: (url, options) => {
      const socket = new FakeSocket(url, options);
      sockets.push(socket);
      return socket;
    },
    storage: createClientStorage(() => store),
    reload,
    timers: clock.timers,
    visibility: sources.visibility,
    online: sources.online,
    handlers,
    log,
  });
  const statuses: ConnectionStatus[] = [];
  channel.subscribe(() => statuses.push(channel.status()));
  channel.open();
  const socket = () => {
    const last = sockets.at(-1);
    if (!last) throw new Error("no connection was opened");
    return last;
  };
  return { channel, store, sockets, socket, clock, sources, reload, log, statuses };
}
