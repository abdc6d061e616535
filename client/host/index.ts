// The bridge client: the only module that talks to the native host. The host
// injects `window.__VANTLE__` before any page script runs; in a plain browser
// (the dev server, component tests) it is absent and every call fails with
// NO_HOST. Errors from the host are plain strings and are passed on as they are.

import { createChannelOpener } from "./channel.ts";
import type { CommandAnswer, CommandName, InvokeArgs } from "./commands.ts";

export type { CommandAnswer, CommandArgs, CommandName, Commands, WindowEdge } from "./commands.ts";
export { type ByteArg, byteArg } from "./bytes.ts";

export const NO_HOST = "no native host is present";

export interface HostEvent {
  event: string;
  id: number;
  payload: unknown;
}

export type EnvironmentName = "main" | "demo" | "local";

export interface HostConfig {
  /** Server base addresses seeded by the host's settings, per environment. */
  clientApi?: Partial<Record<EnvironmentName, string>>;
  /** The environment a first start uses while none is stored. */
  env?: string;
  /** The access tokens the host keeps in the system's secret store. */
  accessTokens?: { environment: string; server: string; token: string }[];
  /** The support service's base address; absent: no support connection. */
  supportUrl?: string;
  /** The location map's style address, when set (otherwise the server's own style). */
  mapStyle?: string;
  /** Sent as `access_token` with requests to the map style's own host. */
  mapToken?: string;
}

/** The object the host injects as `window.__VANTLE__`. */
export interface VantleHostGlobal {
  invoke: (cmd: string, args?: Record<string, unknown>) => Promise<unknown>;
  listen: (event: string, handler: (e: HostEvent) => void) => Promise<number>;
  unlisten: (event: string, id: number) => Promise<void>;
  config: HostConfig;
}

declare global {
  interface Window {
    __VANTLE__?: VantleHostGlobal;
  }
}

export type Unlisten = () => Promise<void>;

export interface HostClient {
  hasHost: () => boolean;
  invoke: <N extends CommandName>(name: N, ...args: InvokeArgs<N>) => Promise<CommandAnswer<N>>;
  /** Subscribes to a host event; resolves to the function that unsubscribes. */
  listen: (event: string, handler: (e: HostEvent) => void) => Promise<Unlisten>;
  /** The host's seeded settings; empty without a host. */
  config: () => HostConfig;
}

/** Builds a client over whatever `findHost` returns at the moment of each call. */
export function createHostClient(findHost: () => VantleHostGlobal | undefined): HostClient {
  function host(): VantleHostGlobal {
    const found = findHost();
    // Host failures are plain strings; a missing host fails the same way so
    // callers handle one kind of error.
    // eslint-disable-next-line @typescript-eslint/only-throw-error
    if (!found) throw NO_HOST;
    return found;
  }
  return {
    hasHost: () => findHost() !== undefined,
    async invoke(name, ...args) {
      const [commandArgs] = args as [Record<string, unknown>?];
      return await host().invoke(name, commandArgs);
    },
    async listen(event, handler) {
      const h = host();
      const id = await h.listen(event, handler);
      let active = true;
      return async () => {
        if (!active) return;
        active = false;
        await h.unlisten(event, id);
      };
    },
    config: () => findHost()?.config ?? {},
  };
}

const defaultClient = createHostClient(() =>
  typeof window === "undefined" ? undefined : window.__VANTLE__,
);

export const hasHost = defaultClient.hasHost;
export const invoke = defaultClient.invoke;
export const listen = defaultClient.listen;
export const hostConfig = defaultClient.config;

export { type Channel } from "./channel.ts";
/** Opens a channel whose messages the host sends as events "channel:<id>". */
export const openChannel = createChannelOpener(listen);
