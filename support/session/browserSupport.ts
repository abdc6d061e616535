// The support store's effect sources in the web view: Socket.IO, the host's
// streaming commands over the bridge, the real clock and the window.

import { io } from "socket.io-client";
import { invoke, listen } from "../../client/host/index.ts";
import type { SupportStoreDeps } from "./supportStore.ts";

export type SupportSources = Omit<SupportStoreDeps, "environment" | "machineId">;

/** The host's setting; empty when the build and the settings name no service. */
export function supportUrl(): string {
  const url = typeof window === "undefined" ? undefined : window.__VANTLE__?.config.supportUrl;
  return typeof url === "string" ? url : "";
}

export function browserSupportSources(): SupportSources {
  return {
    url: supportUrl(),
    connect: (url, options) => {
      const socket = io(url, options);
      return {
        get connected() {
          return socket.connected;
        },
        on: (event, listener) => socket.on(event, listener),
        emit: (event, payload) => socket.emit(event, payload),
        disconnect: () => socket.disconnect(),
      };
    },
    host: {
      available: () => invoke("native_support_available"),
      createOffer: (config) => invoke("native_support_create_offer", { config }),
      setAnswer: (description) => invoke("native_support_set_answer", { description }),
      addIceCandidate: (candidate) => invoke("native_support_add_ice_candidate", { candidate }),
      stop: () => invoke("native_support_stop"),
      listen: (event, handler) =>
        listen(event, (e) => {
          handler(e.payload);
        }),
    },
    window: {
      get innerWidth() {
        return window.innerWidth;
      },
      get innerHeight() {
        return window.innerHeight;
      },
      clickAt(x, y, button) {
        const target = document.elementFromPoint(x, y);
        target?.dispatchEvent(
          new MouseEvent("click", {
            bubbles: true,
            cancelable: true,
            clientX: x,
            clientY: y,
            button,
          }),
        );
      },
    },
    clock: {
      now: () => Date.now(),
      setTimeout: (run, ms) => window.setTimeout(run, ms),
      clearTimeout: (handle) => {
        window.clearTimeout(handle as number);
      },
    },
  };
}
