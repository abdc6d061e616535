// The session's effect sources in the web view.

import {
  browserTimers,
  connectSocketIo,
  documentVisibility,
  raiseWindowEvent,
  windowOnline,
} from "../client/realtime/browserSources.ts";
import { hasHost } from "../client/host/index.ts";
import { hostDraftStorage } from "../client/storage/index.ts";
import { browserSupportSources } from "../support/index.ts";
import type { PointerSource, SessionSources } from "./session.ts";

/** Presses seen in the capture phase, so presses that views stop still count. */
export const windowPointerPresses: PointerSource = {
  subscribe(listener) {
    const onPointerDown = (event: PointerEvent) => {
      listener(event.clientX, event.clientY);
    };
    window.addEventListener("pointerdown", onPointerDown, true);
    return () => {
      window.removeEventListener("pointerdown", onPointerDown, true);
    };
  },
};

export const browserSessionSources: SessionSources = {
  connect: connectSocketIo,
  timers: browserTimers,
  visibility: documentVisibility,
  online: windowOnline,
  raise: raiseWindowEvent,
  pointer: windowPointerPresses,
  reload: () => {
    window.location.reload();
  },
  drafts: (owner) => (hasHost() ? hostDraftStorage(owner) : null),
  support: browserSupportSources(),
};
