// The toast service's core: at most one message strip at a time. A new toast
// replaces the current one at once: it appears after FADE_IN_DELAY_MS (so the
// fade starts from hidden), hides after VISIBLE_MS and is cleared
// CLEAR_DELAY_MS later, once the strip's fade-out is over.

export type ToastVariant = "error" | "success" | "warning";

export interface Toast {
  message: string;
  variant: ToastVariant;
}

export interface ToastSnapshot {
  toast: Toast | null;
  visible: boolean;
}

export const FADE_IN_DELAY_MS = 16;
export const VISIBLE_MS = 4000;
export const CLEAR_DELAY_MS = 350;

/** The timer functions the store uses; tests pass fakes. */
export interface Timers {
  setTimeout: (callback: () => void, ms: number) => unknown;
  clearTimeout: (handle: unknown) => void;
}

export interface ToastStore {
  getSnapshot: () => ToastSnapshot;
  subscribe: (listener: () => void) => () => void;
  show: (message: unknown, variant?: ToastVariant) => void;
  /** Cancels pending timers (when the signed-in tree goes away). */
  dispose: () => void;
}

const browserTimers: Timers = {
  setTimeout: (callback, ms) => globalThis.setTimeout(callback, ms),
  clearTimeout: (handle) => {
    globalThis.clearTimeout(handle as ReturnType<typeof globalThis.setTimeout>);
  },
};

export function createToastStore(timers: Timers = browserTimers): ToastStore {
  let snapshot: ToastSnapshot = { toast: null, visible: false };
  let pending: unknown[] = [];
  const listeners = new Set<() => void>();

  function set(next: ToastSnapshot) {
    snapshot = next;
    for (const listener of [...listeners]) listener();
  }
  function cancel() {
    for (const handle of pending) timers.clearTimeout(handle);
    pending = [];
  }

  return {
    getSnapshot: () => snapshot,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    show(message, variant = "error") {
      cancel();
      const toast: Toast = { message: String(message), variant };
      set({ toast, visible: false });
      pending = [
        timers.setTimeout(() => {
          set({ toast, visible: true });
        }, FADE_IN_DELAY_MS),
        timers.setTimeout(() => {
          set({ toast, visible: false });
        }, FADE_IN_DELAY_MS + VISIBLE_MS),
        timers.setTimeout(
          () => {
            set({ toast: null, visible: false });
          },
          FADE_IN_DELAY_MS + VISIBLE_MS + CLEAR_DELAY_MS,
        ),
      ];
    },
    dispose: cancel,
  };
}
