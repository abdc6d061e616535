// The top-bar search without React: the query as typed, the hits of the
// latest search, the command list of a query starting with ">", the open
// panel and the row the arrow keys have reached.
//
// Typing restarts a 200 ms timer; when it fires, the query of that moment is
// searched (an empty or blank one clears the hits without a request). Each
// search is numbered: an answer, or the empty list after a failure, is shown
// only while its search is the latest, so a slow earlier answer never replaces
// later hits, and a pick or a cleared box makes every search in flight stale.
// A query starting with ">" lists commands at once and sends nothing.

import type { SearchHit } from "../decode/searchHits.ts";
import { createSearchSequence } from "../fields/searchSequence.ts";

/** The pause after the last keystroke before a search is sent. */
export const SEARCH_DELAY_MS = 200;

/** The text shown when a query has nothing to list. */
export const NO_RESULTS_TEXT = "No Results Found";

/** What starts a command list instead of a record search. */
export const COMMAND_PREFIX = ">";

/** An entry of the command list, as the shell gives it. */
export interface SearchCommand {
  id: string;
  title: string;
  /** The key combination that runs it outside the search, when it has one ("Ctrl+,"). */
  shortcut?: string | undefined;
  run: () => void;
}

export type SearchItem =
  { kind: "hit"; hit: SearchHit } | { kind: "command"; command: SearchCommand };

export interface SearchTimers {
  setTimeout: (run: () => void, ms: number) => unknown;
  clearTimeout: (handle: unknown) => void;
}

/** What the search calls out to; the view replaces them as its props change. */
export interface SuperSearchHandlers {
  /** Searches records; the answer's hits. A rejection shows as no hits. */
  search: (query: string) => Promise<SearchHit[]>;
  /** Opens a chosen hit. */
  openHit: (hit: SearchHit) => void;
  /** The commands matching the text after ">", best first; no commands when absent. */
  listCommands?: ((text: string) => readonly SearchCommand[]) | undefined;
}

export interface SuperSearchDeps extends SuperSearchHandlers {
  timers: SearchTimers;
}

export interface SuperSearchState {
  query: string;
  hits: readonly SearchHit[];
  /** The commands of a query starting with ">"; empty otherwise. */
  commands: readonly SearchCommand[];
  /** A search is waiting for its timer or its answer. */
  searching: boolean;
  open: boolean;
  /** The row the arrow keys have reached; -1 for none. */
  active: number;
}

export interface SuperSearch {
  getState: () => SuperSearchState;
  subscribe: (listener: () => void) => () => void;
  /** The input's text changed. */
  type: (query: string) => void;
  /** The input got the focus: the panel opens. */
  focus: () => void;
  /** A press outside the search: the panel closes, query and results stay. */
  pressOutside: () => void;
  /**
   * Escape: with a query, clears it and the results and closes the panel
   * ("cleared"); without one, the caller takes the focus off the input ("leave").
   */
  escape: () => "cleared" | "leave";
  /** Moves the active row by `step`, wrapping at both ends. */
  move: (step: number) => void;
  /**
   * Runs the row at `index` (default: the active row, else the first):
   * opens the hit or runs the command, then clears the query and results and
   * closes the panel. Returns false when there was no such row.
   */
  choose: (index?: number) => boolean;
  /** Uses these handlers from now on (a search in flight keeps its own). */
  setHandlers: (handlers: SuperSearchHandlers) => void;
  /** Stops the timer; answers still in flight are ignored. */
  dispose: () => void;
}

export const isCommandQuery = (query: string) => query.startsWith(COMMAND_PREFIX);

/** The rows the panel lists: commands for a ">" query, else the hits. */
export function searchItems(state: SuperSearchState): SearchItem[] {
  return isCommandQuery(state.query)
    ? state.commands.map((command) => ({ kind: "command", command }))
    : state.hits.map((hit) => ({ kind: "hit", hit }));
}

/**
 * Whether the panel shows: while open, when there are rows, or when the query
 * is not empty and no search is under way (then it says NO_RESULTS_TEXT).
 */
export function panelShows(state: SuperSearchState): boolean {
  if (!state.open) return false;
  const rows = isCommandQuery(state.query) ? state.commands.length : state.hits.length;
  return rows > 0 || (state.query !== "" && !state.searching);
}

const CLOSED: SuperSearchState = {
  query: "",
  hits: [],
  commands: [],
  searching: false,
  open: false,
  active: -1,
};

export function createSuperSearch(deps: SuperSearchDeps): SuperSearch {
  const { timers } = deps;
  let handlers: SuperSearchHandlers = deps;
  const sequence = createSearchSequence();
  const listeners = new Set<() => void>();
  let state = CLOSED;
  let timer: unknown = null;

  function set(next: Partial<SuperSearchState>) {
    state = { ...state, ...next };
    for (const listener of [...listeners]) listener();
  }

  function stopTimer() {
    if (timer !== null) timers.clearTimeout(timer);
    timer = null;
  }

  function run(query: string) {
    timer = null;
    if (query.trim() === "") {
      sequence.cancel();
      set({ hits: [], searching: false, active: -1 });
      return;
    }
    const latest = sequence.start();
    const settle = (hits: readonly SearchHit[]) => {
      if (!latest()) return;
      set({ hits, searching: false, active: -1 });
    };
    handlers.search(query).then(settle, () => {
      settle([]);
    });
  }

  function clear() {
    stopTimer();
    sequence.cancel();
    set(CLOSED);
  }

  function itemCount() {
    return isCommandQuery(state.query) ? state.commands.length : state.hits.length;
  }

  return {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    type(query) {
      stopTimer();
      if (isCommandQuery(query)) {
        sequence.cancel();
        const text = query.slice(COMMAND_PREFIX.length);
        const commands = handlers.listCommands?.(text) ?? [];
        set({ query, commands, open: true, searching: false, active: -1 });
        return;
      }
      set({ query, commands: [], open: true, searching: query.trim() !== "" });
      timer = timers.setTimeout(() => {
        run(query);
      }, SEARCH_DELAY_MS);
    },
    focus() {
      if (!state.open) set({ open: true });
    },
    pressOutside() {
      if (state.open) set({ open: false });
    },
    escape() {
      if (state.query === "") return "leave";
      clear();
      return "cleared";
    },
    move(step) {
      const count = itemCount();
      if (count === 0) return;
      const from = state.active < 0 ? (step > 0 ? -1 : count) : state.active;
      set({ open: true, active: (((from + step) % count) + count) % count });
    },
    choose(index) {
      const items = searchItems(state);
      const at = index ?? (state.active >= 0 ? state.active : 0);
      const item = items[at];
      if (item === undefined) return false;
      clear();
      if (item.kind === "hit") handlers.openHit(item.hit);
      else item.command.run();
      return true;
    },
    setHandlers(next) {
      handlers = next;
    },
    dispose() {
      stopTimer();
      sequence.cancel();
    },
  };
}
