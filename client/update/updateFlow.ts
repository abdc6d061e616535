// The update offer and its installation, without React: one store per view
// that offers the update (the sign-in screen, the settings overlay).

/** The host's answer to a check that found a newer release. */
export interface UpdateObject {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string;
  rawJson: unknown;
  /** "package" when the system's package manager owns this install: it never replaces itself. */
  installKind?: "self" | "package" | undefined;
  /** The feed offers the release as a system package too. */
  package?: boolean | undefined;
}

/** The text of the update row of an install that the package manager owns. */
export const MANAGED_TEXT = "Updates come from your system's package manager";

/** Whether the program may install `update` itself; else the package manager brings it. */
export function installsItself(update: UpdateObject): boolean {
  return update.installKind !== "package";
}

/** Whether the update's system package can be saved for an administrator. */
export function offersPackage(update: UpdateObject): boolean {
  return !installsItself(update) && update.package === true;
}

/** A download progress message from the host. */
export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished"; data?: unknown };

/** What the flow asks of the host. */
export interface UpdateHost {
  check: () => Promise<UpdateObject | null>;
  downloadAndInstall: (update: UpdateObject, onEvent: (e: DownloadEvent) => void) => Promise<void>;
  restart: () => Promise<void>;
  /** Saves the update's system package; answers where. */
  savePackage?: (update: UpdateObject) => Promise<string>;
}

export interface UpdateState {
  /** The update on offer, kept for the life of the view. */
  update: UpdateObject | null;
  installing: boolean;
  /** Integer 0..100. */
  percent: number;
  /**
   * Whether the "Installing Update" overlay shows: from the start of an
   * install until it fails and is dismissed, or the program restarts.
   */
  overlay: boolean;
  /** The install ended and the restart is announced. */
  restarting: boolean;
  /** Why the last install failed; shown in the overlay. */
  error: string | null;
  /** The system package is being saved. */
  packageSaving: boolean;
  /** Where the package was saved, or why it was not. */
  packageNote: string | null;
}

export const IDLE: UpdateState = {
  update: null,
  installing: false,
  percent: 0,
  overlay: false,
  restarting: false,
  error: null,
  packageSaving: false,
  packageNote: null,
};

/** Shown in the overlay before the restart that finishes an install. */
export const RESTARTING_TEXT = "Restarting to finish the update…";

/** How long the restart is announced before it happens. */
export const RESTART_NOTICE_MS = 1000;

/** Resolves after `ms`; injected so tests need not wait. */
export type Wait = (ms: number) => Promise<void>;

const realWait: Wait = (ms) =>
  new Promise((resolve) => {
    globalThis.setTimeout(resolve, ms);
  });

const BAR_STEPS = 20;

/** "[" + t blocks + (20 - t) hyphens + "] " + percent + "%", t = round(percent / 100 × 20). */
export function progressBar(percent: number): string {
  const t = Math.max(0, Math.min(BAR_STEPS, Math.round((percent / 100) * BAR_STEPS)));
  return `[${"█".repeat(t)}${"-".repeat(BAR_STEPS - t)}] ${percent}%`;
}

/** The overlay's bar line: the bar, or "✗", two blanks and the error. */
export function progressLine(
  state: Pick<UpdateState, "percent" | "error"> & { restarting?: boolean },
): string {
  if (state.error !== null) return `✗  ${state.error}`;
  return state.restarting === true ? RESTARTING_TEXT : progressBar(state.percent);
}

/** Turns progress messages into percentages; none while the total is unknown. */
export function createProgressCounter() {
  let received = 0;
  let total = 0;
  return (e: DownloadEvent): number | null => {
    if (e.event === "Started") {
      total = e.data.contentLength ?? 0;
      return null;
    }
    if (e.event === "Progress") {
      received += e.data.chunkLength;
      return total > 0 ? Math.round((received / total) * 100) : null;
    }
    return null;
  };
}

function errorText(e: unknown): string {
  if (typeof e === "string") return e;
  if (e instanceof Error) return e.message;
  return String(e);
}

export interface UpdateStore {
  getState: () => UpdateState;
  subscribe: (listener: () => void) => () => void;
  /** Looks for an update once; a failed check counts as none. */
  check: () => Promise<void>;
  /**
   * Downloads and installs the kept update, announces the restart for
   * RESTART_NOTICE_MS, then restarts; nothing without one.
   */
  install: () => Promise<void>;
  /** Closes the overlay after a failure; the update stays on offer. */
  dismissError: () => void;
  /** Saves the kept update's system package (an install the package manager owns). */
  savePackage: () => Promise<void>;
}

export function createUpdateStore(host: UpdateHost, wait: Wait = realWait): UpdateStore {
  let state = IDLE;
  const listeners = new Set<() => void>();
  function set(patch: Partial<UpdateState>) {
    state = { ...state, ...patch };
    listeners.forEach((l) => {
      l();
    });
  }

  return {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    async check() {
      try {
        const update = await host.check();
        if (update) set({ update });
      } catch {
        // No update is shown when the feed cannot be read.
      }
    },
    async install() {
      const update = state.update;
      if (!update || state.installing || !installsItself(update)) return;
      set({ installing: true, percent: 0, overlay: true, restarting: false, error: null });
      const count = createProgressCounter();
      try {
        await host.downloadAndInstall(update, (e) => {
          const percent = count(e);
          if (percent !== null) set({ percent });
        });
        set({ restarting: true });
        await wait(RESTART_NOTICE_MS);
        await host.restart();
      } catch (e) {
        console.error("Update install failed:", e);
        set({ installing: false, restarting: false, error: errorText(e) });
      }
    },
    dismissError() {
      set({ overlay: false, error: null, percent: 0 });
    },
    async savePackage() {
      const update = state.update;
      if (!update || !offersPackage(update) || state.packageSaving || !host.savePackage) return;
      set({ packageSaving: true, packageNote: null });
      try {
        const path = await host.savePackage(update);
        set({ packageSaving: false, packageNote: `Saved to ${path}` });
      } catch (e) {
        set({ packageSaving: false, packageNote: errorText(e) });
      }
    },
  };
}
