// Open-on-hover with a grace period: entering opens at once and cancels a
// pending close; leaving closes after a delay unless the pointer comes back
// first. The menu dropdown uses it over its button and its panel, so the
// small gap between them does not close the panel. No React, no DOM: the
// timers are injected so tests drive them.

export const HOVER_CLOSE_DELAY_MS = 120;

export interface HoverTimers {
  setTimeout: (callback: () => void, ms: number) => unknown;
  clearTimeout: (handle: unknown) => void;
}

export const browserTimers: HoverTimers = {
  setTimeout: (callback, ms) => globalThis.setTimeout(callback, ms),
  clearTimeout: (handle) => {
    globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>);
  },
};

export interface HoverOpen {
  isOpen: () => boolean;
  /** The pointer entered the area: open now, forget a pending close. */
  enter: () => void;
  /** The pointer left the area: close after the delay. */
  leave: () => void;
  /** Close now (an entry was chosen). */
  close: () => void;
  /** Cancels a pending close; for when the owner goes away. */
  dispose: () => void;
}

export function createHoverOpen(
  onChange: (open: boolean) => void,
  { timers = browserTimers, delayMs = HOVER_CLOSE_DELAY_MS } = {},
): HoverOpen {
  let open = false;
  let pending: unknown = null;

  function cancel() {
    if (pending === null) return;
    timers.clearTimeout(pending);
    pending = null;
  }
  function set(next: boolean) {
    if (open === next) return;
    open = next;
    onChange(next);
  }

  return {
    isOpen: () => open,
    enter() {
      cancel();
      set(true);
    },
    leave() {
      cancel();
      pending = timers.setTimeout(() => {
        pending = null;
        set(false);
      }, delayMs);
    },
    close() {
      cancel();
      set(false);
    },
    dispose: cancel,
  };
}
