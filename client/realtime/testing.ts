// Stand-ins for the channel's effect sources: a socket the test fires events
// on, timers that run when the test says, and visibility and online sources
// the test switches.

import { vi } from "vitest";
import type { ConfigStore } from "../../records/config/configStore.ts";
import type { FlaggedDocs } from "../../records/config/types.ts";
import type { ChannelTimers, OnlineSource, RealtimeSocket, VisibilitySource } from "./channel.ts";
import type { PushTargets } from "./dispatch.ts";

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

/** Push targets that record what reaches them; the flagged set is kept like the store keeps it. */
export function recordingTargets() {
  let flagged: FlaggedDocs = {};
  const raised: [string, unknown][] = [];
  const config = {
    setLinkCount: vi.fn(),
    setReminderCount: vi.fn(),
    setFlagCount: vi.fn(),
    setLockedDocs: vi.fn(),
    setFlaggedDocs: vi.fn((next: FlaggedDocs | ((previous: FlaggedDocs) => FlaggedDocs)) => {
      flagged = typeof next === "function" ? next(flagged) : next;
    }),
    socketUpdateTableRow: vi.fn(),
  } satisfies PushTargets["config"] & Partial<ConfigStore>;
  const targets = {
    config,
    applyWorkspacePatch: vi.fn(),
    applyWorkspacePrepend: vi.fn(),
    notifyPatch: vi.fn(),
    shellBridge: {} as PushTargets["shellBridge"],
    raise: (name: string, detail: unknown) => {
      raised.push([name, detail]);
    },
  } satisfies PushTargets;
  return { targets, raised, flagged: () => flagged };
}
