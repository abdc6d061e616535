// The realtime channel: one Socket.IO connection to the organisation server
// while signed in. It owns the connection and its reconnection, and hands
// every pushed event to the handler it is given for that event's name; what
// an event does to the session's state is the application's dispatch, not
// the channel's.
//
// No React and no DOM here: the socket factory, timers, visibility and
// online sources, storage, reload and the handlers are injected, so tests
// drive every path without a server or a wait.

import type { ManagerOptions, SocketOptions } from "socket.io-client";
import { requestConfig } from "../request/request.ts";
import type { ClientStorage } from "../storage/index.ts";

export type ConnectionStatus = "connecting" | "connected" | "reconnecting" | "disconnected";

/** The message of a refused handshake token; receiving it signs the user out. */
export const INVALID_TOKEN_MESSAGE = "Authentication error: Invalid token";

/** Sent after every connect so the server puts the socket in the user's room. */
export const JOIN_USER = "join-user";

/** Delay of a connect asked for by `reconnect` or by the network coming back. */
export const RECONNECT_DELAY_MS = 500;
/** Delay of a connect asked for by the window becoming visible again. */
export const VISIBLE_RECONNECT_DELAY_MS = 1000;

/** The part of a Socket.IO client socket the channel uses. */
export interface RealtimeSocket {
  readonly connected: boolean;
  on: (event: string, handler: (...args: never[]) => void) => unknown;
  emit: (event: string, ...args: unknown[]) => unknown;
  connect: () => unknown;
  disconnect: () => unknown;
}

export type SocketOptionsFixed = Partial<ManagerOptions & SocketOptions>;

export type SocketFactory = (url: string, options: SocketOptionsFixed) => RealtimeSocket;

export interface ChannelTimers {
  setTimeout: (callback: () => void, ms: number) => unknown;
  clearTimeout: (handle: unknown) => void;
}

/** Tells when the window becomes visible again. */
export interface VisibilitySource {
  isHidden: () => boolean;
  /** Calls the listener on every visibility change; returns the removal. */
  subscribe: (listener: () => void) => () => void;
}

/** Tells when the system reports the network back online. */
export interface OnlineSource {
  subscribe: (listener: () => void) => () => void;
}

/** What each pushed event does, by event name; events without a handler are ignored. */
export type EventHandlers = Readonly<Record<string, (payload: unknown) => void>>;

export interface ChannelDeps {
  connect: SocketFactory;
  storage: ClientStorage;
  reload: () => void;
  timers: ChannelTimers;
  visibility: VisibilitySource;
  online: OnlineSource;
  /**
   * The handlers of one connection, made when it opens. `signOut` removes the
   * current environment's token and reloads, for events that end the session.
   */
  handlers: (signOut: () => void) => EventHandlers;
  /** Where a failing event handler is reported. */
  log?: (message: string, error: unknown) => void;
}

export interface RealtimeChannel {
  status: () => ConnectionStatus;
  subscribe: (listener: () => void) => () => void;
  /** Opens the connection; does nothing without a server address or token. */
  open: () => void;
  /**
   * Sends `event` with `payload` while connected and answers true; otherwise
   * sends nothing (nothing is queued for later) and answers false. Senders
   * that need the server to know a state send it again on the next connect.
   */
  emit: (event: string, payload: unknown) => boolean;
  /** Drops the current connection and connects again after 500 ms. */
  reconnect: () => void;
  /** Cancels pending connects, disconnects and removes the triggers. */
  close: () => void;
}

/** The connection options; the token is the only one that varies. */
export function socketOptions(token: string): SocketOptionsFixed {
  return {
    path: "/socket.io/",
    transports: ["websocket"],
    withCredentials: false,
    auth: { token },
    reconnection: true,
    reconnectionAttempts: Infinity,
    reconnectionDelay: 1000,
    reconnectionDelayMax: 10000,
    randomizationFactor: 0.5,
  };
}

export function createRealtimeChannel(deps: ChannelDeps): RealtimeChannel {
  const { timers } = deps;
  const log =
    deps.log ??
    ((message, error) => {
      console.error(message, error);
    });
  let status: ConnectionStatus = "connecting";
  let socket: RealtimeSocket | null = null;
  let pending = new Set<unknown>();
  let removeTriggers: (() => void)[] = [];
  const listeners = new Set<() => void>();

  function setStatus(next: ConnectionStatus) {
    if (next === status) return;
    status = next;
    for (const listener of [...listeners]) listener();
  }

  function signOut() {
    deps.storage.removeAccessToken(deps.storage.environment());
    deps.reload();
  }

  /** Connects `target` after `ms`, if it is still the connection and still not connected. */
  function scheduleConnect(target: RealtimeSocket, ms: number) {
    const handle = timers.setTimeout(() => {
      pending.delete(handle);
      if (socket === target && !target.connected) target.connect();
    }, ms);
    pending.add(handle);
  }

  function whenNotConnected(ms: number) {
    return () => {
      if (socket !== null && !socket.connected) scheduleConnect(socket, ms);
    };
  }

  function open() {
    if (socket !== null) return;
    setStatus("connecting");
    const { clientApi, accessToken } = requestConfig({}, deps.storage);
    if (clientApi === null || accessToken === null) return;

    const current = deps.connect(clientApi, socketOptions(accessToken));
    socket = current;
    // Events of a connection that is no longer the current one change nothing.
    const live = () => socket === current;

    current.on("connect", () => {
      if (!live()) return;
      current.emit(JOIN_USER, {});
      setStatus("connected");
    });
    current.on("disconnect", () => {
      if (live()) setStatus("disconnected");
    });
    current.on("connect_error", (error: Error) => {
      if (!live()) return;
      setStatus("reconnecting");
      if (error.message === INVALID_TOKEN_MESSAGE) signOut();
    });
    for (const [event, handle] of Object.entries(deps.handlers(signOut))) {
      current.on(event, (payload: unknown) => {
        if (!live()) return;
        try {
          handle(payload);
        } catch (error) {
          log(`Realtime ${event} handler error:`, error);
        }
      });
    }

    const onVisibility = whenNotConnected(VISIBLE_RECONNECT_DELAY_MS);
    removeTriggers = [
      deps.visibility.subscribe(() => {
        if (!deps.visibility.isHidden()) onVisibility();
      }),
      deps.online.subscribe(whenNotConnected(RECONNECT_DELAY_MS)),
    ];
  }

  return {
    status: () => status,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    open,
    emit(event, payload) {
      if (socket === null || !socket.connected) return false;
      socket.emit(event, payload);
      return true;
    },
    reconnect() {
      if (socket === null) return;
      socket.disconnect();
      scheduleConnect(socket, RECONNECT_DELAY_MS);
    },
    close() {
      for (const handle of pending) timers.clearTimeout(handle);
      pending = new Set();
      for (const remove of removeTriggers) remove();
      removeTriggers = [];
      const closing = socket;
      socket = null;
      closing?.disconnect();
    },
  };
}
