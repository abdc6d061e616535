// The zone tree's state without React: the trail of zones entered from the
// top, the zones of the current level, and a request counter so that only
// the answer to the latest request is used.

import { idText, recordsOf, stringOf } from "../../client/decode/json.ts";
import type { PostFetch } from "../../client/request/request.ts";

export interface Zone {
  _id: string;
  zone_title: string;
  zone_code: string;
}

export interface ZoneTreeState {
  trail: readonly Zone[];
  zones: readonly Zone[];
  loading: boolean;
}

export interface ZoneTree {
  getState: () => ZoneTreeState;
  subscribe: (listener: () => void) => () => void;
  /** Starts showing: loads the top level. */
  show: () => void;
  /** Stops showing: answers still on their way change nothing. */
  hide: () => void;
  /** Enters a zone of the current level. */
  enter: (zone: Zone) => void;
  /** A click on the trail: "all" for "ALL ZONES", else the trail entry's place. */
  clickTrail: (at: "all" | number) => void;
  /** Loads the current level again, keeping the trail. */
  reload: () => void;
  /** Reacts to a server's request to run a named client function. */
  executeFunction: (functionName: string) => void;
  /** The defaults of a zone added at the current level. */
  newZoneDefaults: () => Record<string, string> | undefined;
}

export interface ZoneTreeDeps {
  postFetch: PostFetch;
  log?: (message: string, error: unknown) => void;
}

/** The zones of an `api/initZones` answer; entries without an id are left out. */
export function readZones(answer: unknown): Zone[] {
  const zones =
    answer !== null && typeof answer === "object"
      ? (answer as Record<string, unknown>).zones
      : undefined;
  return recordsOf(zones).flatMap((zone) => {
    const id = idText(zone._id);
    if (id === null) return [];
    return [
      {
        _id: id,
        zone_title: stringOf(zone.zone_title) ?? "",
        zone_code: stringOf(zone.zone_code) ?? "",
      },
    ];
  });
}

export function createZoneTree({
  postFetch,
  log = (message, error) => {
    console.error(message, error);
  },
}: ZoneTreeDeps): ZoneTree {
  let state: ZoneTreeState = { trail: [], zones: [], loading: true };
  let requests = 0;
  let shown = false;
  const listeners = new Set<() => void>();
  const set = (patch: Partial<ZoneTreeState>) => {
    state = { ...state, ...patch };
    for (const listener of listeners) listener();
  };

  function loadLevel(parent: Zone | undefined) {
    const request = ++requests;
    set({ loading: true });
    const body = parent === undefined ? {} : { zone_parent_id: parent._id };
    postFetch("api/initZones", body)
      .then((answer) => {
        if (request === requests && shown) set({ zones: readZones(answer) });
      })
      .catch((error: unknown) => {
        log("WorkTree loadLevel error:", error);
      })
      .finally(() => {
        if (request === requests && shown) set({ loading: false });
      });
  }

  const reload = () => {
    loadLevel(state.trail[state.trail.length - 1]);
  };

  return {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    show() {
      shown = true;
      set({ trail: [] });
      loadLevel(undefined);
    },
    hide() {
      shown = false;
    },
    enter(zone) {
      set({ trail: [...state.trail, zone] });
      loadLevel(zone);
    },
    clickTrail(at) {
      if (at === "all") {
        if (state.trail.length === 0) return;
        set({ trail: [] });
        loadLevel(undefined);
        return;
      }
      if (at < 0 || at >= state.trail.length - 1) return;
      const trail = state.trail.slice(0, at + 1);
      set({ trail });
      loadLevel(trail[at]);
    },
    reload,
    executeFunction(functionName) {
      if (functionName === "initZones") reload();
    },
    newZoneDefaults() {
      const current = state.trail[state.trail.length - 1];
      return current === undefined ? undefined : { zone_parent: current._id };
    },
  };
}
