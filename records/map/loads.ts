// The map's loads of the visible area. Every move (re)starts a still-timer;
// when the map has been still for STILL_MS the locations in view are asked
// for. Loads are numbered: only the latest one's answer (or failure) counts.

import type { Bounds } from "./renderer.ts";
import { readLocations, type LocationRecord } from "./features.ts";

export const STILL_MS = 300;
export const LOAD_ERROR_PREFIX = "WorkMap fetchLocations error:";

export interface Timers {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export const browserTimers: Timers = {
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (handle) => {
    clearTimeout(handle as ReturnType<typeof setTimeout>);
  },
};

export interface LoadsState {
  locations: LocationRecord[];
  count: number;
  loading: boolean;
}

export interface MapLoadsDeps {
  post: (path: string, body: unknown) => Promise<unknown>;
  bounds: () => Bounds;
  log: (prefix: string, error: unknown) => void;
  timers?: Timers;
}

export interface MapLoads {
  getState: () => LoadsState;
  subscribe: (listener: () => void) => () => void;
  /** The map moved (or has just loaded): load once it has been still for STILL_MS. */
  moved: () => void;
  /** Stops the timer; answers still on the way are dropped. */
  dispose: () => void;
}

export function createMapLoads({
  post,
  bounds,
  log,
  timers = browserTimers,
}: MapLoadsDeps): MapLoads {
  let state: LoadsState = { locations: [], count: 0, loading: false };
  const listeners = new Set<() => void>();
  let sequence = 0;
  let timer: unknown = null;
  let disposed = false;

  const set = (patch: Partial<LoadsState>) => {
    state = { ...state, ...patch };
    for (const listener of listeners) listener();
  };

  const load = () => {
    const mine = ++sequence;
    const latest = () => !disposed && mine === sequence;
    const { sw, ne } = bounds();
    set({ loading: true });
    post("api/getLocationsByBounds", { bounds: { sw, ne } })
      .then((answer) => {
        if (!latest()) return;
        const locations = readLocations(answer);
        set({ locations, count: locations.length });
      })
      .catch((error: unknown) => {
        if (latest()) log(LOAD_ERROR_PREFIX, error);
      })
      .finally(() => {
        if (latest()) set({ loading: false });
      });
  };

  return {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    moved() {
      if (disposed) return;
      if (timer !== null) timers.clearTimeout(timer);
      timer = timers.setTimeout(() => {
        timer = null;
        load();
      }, STILL_MS);
    },
    dispose() {
      disposed = true;
      if (timer !== null) timers.clearTimeout(timer);
      timer = null;
      listeners.clear();
    },
  };
}
