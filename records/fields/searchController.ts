// The searching side of a search box: a search runs 250 ms after the last
// keystroke (or focus), each search is numbered, and only the answer of the
// latest one started is shown; its failure shows the empty list. A pick
// makes every pending and running search stale, so a late answer never
// reopens the list. No React, no DOM: the timers are injected so tests drive
// them.

import { searchBody, readSearchHits, type SearchHit, type SearchScope } from "./searchHits.ts";
import { createSearchSequence } from "./searchSequence.ts";

export const SEARCH_DELAY_MS = 250;

export interface SearchTimers {
  setTimeout: (callback: () => void, ms: number) => unknown;
  clearTimeout: (handle: unknown) => void;
}

export const browserSearchTimers: SearchTimers = {
  setTimeout: (callback, ms) => globalThis.setTimeout(callback, ms),
  clearTimeout: (handle) => {
    globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>);
  },
};

export interface SearchState {
  hits: readonly SearchHit[];
  /** The list may show (it shows only with hits). */
  open: boolean;
  /** A search has started and its answer has not come. */
  searching: boolean;
}

/** Where a search goes; read when a search starts. */
export interface SearchSource {
  /** Posts `api/searchMaster` with the body and answers the server's answer. */
  request: (body: Record<string, unknown>) => Promise<unknown>;
  scope: SearchScope;
}

export interface SearchControllerDeps {
  source: SearchSource;
  timers?: SearchTimers | undefined;
  delayMs?: number | undefined;
}

export interface SearchController {
  getState: () => SearchState;
  subscribe: (listener: () => void) => () => void;
  /** Replaces the source for the searches that start from now on. */
  setSource: (source: SearchSource) => void;
  /** Searches `text` after the delay, replacing a search still waiting for it. */
  schedule: (text: string) => void;
  /** Shows the list again (its hits, if any). */
  open: () => void;
  /** Hides the list and keeps its hits. */
  close: () => void;
  /** A hit was picked: hides and clears the list; searches pending or running are dropped. */
  pick: () => void;
  /** Drops pending and running searches; for when the box goes away. */
  dispose: () => void;
}

const IDLE: SearchState = { hits: [], open: false, searching: false };

export function createSearchController(deps: SearchControllerDeps): SearchController {
  const timers = deps.timers ?? browserSearchTimers;
  const delayMs = deps.delayMs ?? SEARCH_DELAY_MS;
  const sequence = createSearchSequence();
  const listeners = new Set<() => void>();
  let state = IDLE;
  let pending: unknown = null;
  let source = deps.source;

  function set(next: Partial<SearchState>) {
    state = { ...state, ...next };
    for (const listener of listeners) listener();
  }

  function stopPending() {
    if (pending !== null) timers.clearTimeout(pending);
    pending = null;
  }

  function run(text: string) {
    const isLatest = sequence.start();
    set({ searching: true });
    const body = searchBody(text, source.scope);
    const shown = (hits: SearchHit[]) => {
      if (isLatest()) set({ hits, open: true, searching: false });
    };
    source.request(body).then(
      (answer) => {
        shown(readSearchHits(answer));
      },
      () => {
        shown([]);
      },
    );
  }

  return {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    setSource(next) {
      source = next;
    },
    schedule(text) {
      stopPending();
      pending = timers.setTimeout(() => {
        pending = null;
        run(text);
      }, delayMs);
    },
    open() {
      if (!state.open) set({ open: true });
    },
    close() {
      if (state.open) set({ open: false });
    },
    pick() {
      stopPending();
      sequence.cancel();
      set(IDLE);
    },
    dispose() {
      stopPending();
      sequence.cancel();
    },
  };
}
