// The graph tool's state: the groups the server resolves from a record's
// graph list. An empty list asks nothing; each other list is one request,
// and only the answer to the latest list is used.

import type { PostFetch } from "../../client/request/request.ts";
import type { GraphRef } from "../../records/index.ts";
import { readGraphGroups, type GraphGroup } from "./decode.ts";

export type GraphStatus = "empty" | "loading" | "ready";

export interface GraphState {
  status: GraphStatus;
  groups: readonly GraphGroup[];
}

export interface GraphStore {
  getState: () => GraphState;
  subscribe: (listener: () => void) => () => void;
  /** Shows the groups of `list`: at once for an empty list, else once the server answers. */
  setList: (list: readonly GraphRef[]) => void;
}

export interface GraphStoreDeps {
  postFetch: PostFetch;
  log?: (message: string, error: unknown) => void;
}

const EMPTY: GraphState = { status: "empty", groups: [] };

export function createGraphStore({
  postFetch,
  log = (message, error) => {
    console.error(message, error);
  },
}: GraphStoreDeps): GraphStore {
  let state = EMPTY;
  let latest = 0;
  const listeners = new Set<() => void>();
  const set = (next: GraphState) => {
    state = next;
    for (const listener of listeners) listener();
  };

  return {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    setList(list) {
      const request = ++latest;
      if (list.length === 0) {
        set(EMPTY);
        return;
      }
      set({ status: "loading", groups: [] });
      postFetch("api/buildGraph", { graph: list }).then(
        (answer) => {
          if (request !== latest) return;
          const groups = readGraphGroups(answer);
          set(groups.length === 0 ? EMPTY : { status: "ready", groups });
        },
        (error: unknown) => {
          log("GraphDrawer buildGraph:", error);
          if (request === latest) set(EMPTY);
        },
      );
    },
  };
}
