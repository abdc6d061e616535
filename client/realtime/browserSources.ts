// The channel's effect sources in the web view: the Socket.IO client, the
// browser's timers, the document's visibility, the window's online event and
// window events for views.

import { io } from "socket.io-client";
import type { ChannelTimers, OnlineSource, SocketFactory, VisibilitySource } from "./channel.ts";

/** Opens a Socket.IO client socket (it connects at once) behind the channel's socket shape. */
export const connectSocketIo: SocketFactory = (url, options) => {
  const socket = io(url, options);
  return {
    get connected() {
      return socket.connected;
    },
    on: (event, handler) => socket.on(event, handler as (...args: unknown[]) => void),
    emit: (event, ...args) => socket.emit(event, ...args),
    connect: () => socket.connect(),
    disconnect: () => socket.disconnect(),
  };
};

export const browserTimers: ChannelTimers = {
  setTimeout: (callback, ms) => globalThis.setTimeout(callback, ms),
  clearTimeout: (handle) => {
    globalThis.clearTimeout(handle as ReturnType<typeof globalThis.setTimeout>);
  },
};

export const documentVisibility: VisibilitySource = {
  isHidden: () => document.hidden,
  subscribe(listener) {
    document.addEventListener("visibilitychange", listener);
    return () => {
      document.removeEventListener("visibilitychange", listener);
    };
  },
};

export const windowOnline: OnlineSource = {
  subscribe(listener) {
    window.addEventListener("online", listener);
    return () => {
      window.removeEventListener("online", listener);
    };
  },
};

export function raiseWindowEvent(name: string, detail: unknown): void {
  window.dispatchEvent(new CustomEvent(name, { detail }));
}
