// The session configuration's core: the user's configuration, the current
// lookup with its page of rows, the counters and the live marks, and the
// operations that change them. No React here: a snapshot, a set of
// listeners, and operations that post through the injected request function.
//
// Pushed row changes are gathered and applied once per display frame: a
// burst of pushes costs one copy of the page and one render, and rows the
// pushes did not name keep their identity, so their views skip rendering.
//
// Lookup loads are the only ordered requests: each takes the next sequence
// number, and an answer whose number is no longer the latest changes nothing,
// so the last started load wins whatever order the answers arrive in. Every
// other operation ends in a load.

import type { JsonObject } from "../../client/decode/json.ts";
import type { PostFetch } from "../../client/request/request.ts";
import { changedNothing, lookupDocOf, readLookupAnswer, readUserConfig } from "../decode/lookup.ts";
import {
  chooseFirstLookup,
  chooseViewStyle,
  flaggedFromRows,
  lookupPage,
  mergeTableRows,
  menuStateOf,
  pageInputText,
  pagingTarget,
  typedPage,
} from "./lookupRules.ts";
import type { ConfigState, FilterDoc, FlaggedDocs, LockedDocs, LookupDoc } from "./types.ts";

/** Where failures are written: the web view's console. */
export type DiagnosticLog = (prefix: string, error: unknown) => void;

/** Runs a callback once, before the next display frame is painted. */
export type FrameScheduler = (callback: () => void) => void;

export interface ConfigStoreDeps {
  postFetch: PostFetch;
  log?: DiagnosticLog;
  /** When gathered row pushes are applied; the next animation frame by default. */
  nextFrame?: FrameScheduler;
}

export const DEFAULT_TIME_ZONE = "America/Chicago";

export interface ConfigStore {
  getState: () => ConfigState;
  subscribe: (listener: () => void) => () => void;

  postFetch: PostFetch;
  initConfig: () => Promise<void>;
  setLookup: (lookup: LookupDoc | undefined) => Promise<void>;
  paging: (delta: -1 | 1) => Promise<void>;
  navigateToPage: () => Promise<void>;
  applyFilter: (filter: FilterDoc) => Promise<void>;
  clearFilter: () => Promise<void>;
  switchViewStyle: (style: string) => Promise<void>;
  /** A pushed record (null when the event carried none) of the entity; `newDocument` when it was just made. */
  socketUpdateTableRow: (entity: string, dataDoc: JsonObject | null, newDocument: boolean) => void;

  setCurrentPageInput: (text: string) => void;
  setLinkCount: (count: number | null) => void;
  setReminderCount: (count: number | null) => void;
  setFlagCount: (count: number | null) => void;
  setLockedDocs: (locked: LockedDocs) => void;
  setFlaggedDocs: (next: FlaggedDocs | ((previous: FlaggedDocs) => FlaggedDocs)) => void;
}

export function initialConfigState(): ConfigState {
  return {
    menuDoc: null,
    entityMap: {},
    defaultTZ: DEFAULT_TIME_ZONE,
    globalSelects: {},
    dropRules: {},
    linkCount: null,
    reminderCount: null,
    flagCount: null,
    currentUserId: null,
    menuState: menuStateOf(null, {}),
    lookupDoc: {},
    filterDoc: {},
    hitDocs: [],
    hitPages: 0,
    hitNotFound: false,
    tableColumns: [],
    tableFilters: [],
    tableSortings: [],
    tableReports: [],
    vantleViewTypes: [],
    currentViewStyle: chooseViewStyle({}, []),
    currentPageInput: "1",
    loadingMain: true,
    lockedDocs: {},
    flaggedDocs: {},
  };
}

/**
 * The next animation frame, with a timer behind it: a hidden window gets no
 * frames, and its page must still follow the pushes.
 */
export const animationFrame: FrameScheduler = (callback) => {
  let ran = false;
  const run = () => {
    if (ran) return;
    ran = true;
    clearTimeout(timer);
    callback();
  };
  const timer = setTimeout(run, 100);
  if (typeof requestAnimationFrame === "function") requestAnimationFrame(run);
};

const consoleLog: DiagnosticLog = (prefix, error) => {
  console.error(prefix, error);
};

export function createConfigStore({
  postFetch,
  log = consoleLog,
  nextFrame = animationFrame,
}: ConfigStoreDeps): ConfigStore {
  let state = initialConfigState();
  let loadSequence = 0;
  const listeners = new Set<() => void>();
  /** Row changes pushed since the last frame, merged per record id. */
  let pendingRows: Map<string, JsonObject> | null = null;

  function applyPendingRows() {
    const changes = pendingRows;
    pendingRows = null;
    if (changes === null) return;
    const rows = mergeTableRows(state.hitDocs, changes);
    if (rows !== state.hitDocs) set({ hitDocs: rows });
  }

  /**
   * Applies a change and keeps the derived values in step: the menu state
   * follows the menu and lookup documents, the view style follows the lookup
   * document and view types, and the flagged set is rebuilt whenever the
   * rows change.
   */
  function set(change: Partial<ConfigState>) {
    const next = { ...state, ...change };
    if (next.menuDoc !== state.menuDoc || next.lookupDoc !== state.lookupDoc) {
      next.menuState = menuStateOf(next.menuDoc, next.lookupDoc);
    }
    if (next.lookupDoc !== state.lookupDoc || next.vantleViewTypes !== state.vantleViewTypes) {
      next.currentViewStyle = chooseViewStyle(next.lookupDoc, next.vantleViewTypes);
    }
    if (next.hitDocs !== state.hitDocs && !("flaggedDocs" in change)) {
      next.flaggedDocs = flaggedFromRows(next.hitDocs);
    }
    state = next;
    for (const listener of [...listeners]) listener();
  }

  async function loadLookup(lookup: LookupDoc | undefined, silent: boolean): Promise<void> {
    const sequence = ++loadSequence;
    const latest = () => sequence === loadSequence;
    if (!silent) set({ loadingMain: true, hitDocs: [], hitPages: 0, hitNotFound: false });
    try {
      const answer = readLookupAnswer(await postFetch("api/getLookup", { lookup }));
      if (!latest()) return;
      const change: Partial<ConfigState> = {
        lookupDoc: answer.lookupDoc,
        filterDoc: answer.filterDoc,
        tableColumns: answer.tableColumns,
        tableFilters: answer.tableFilters,
        tableSortings: answer.tableSortings,
        tableReports: answer.tableReports,
        vantleViewTypes: answer.vantleViewTypes,
        currentPageInput: pageInputText(answer.lookupDoc),
      };
      if (answer.results) {
        change.hitDocs = answer.results.hits;
        change.hitPages = answer.results.hitsPages;
        change.hitNotFound = answer.results.hits.length === 0;
      }
      set(change);
    } catch (error) {
      if (latest()) log("Failed to load lookup:", error);
    } finally {
      if (latest()) set({ loadingMain: false });
    }
  }

  /** Posts a page change of the current lookup, then loads the lookup the server answers. */
  async function goToPage(page: number, failurePrefix: string): Promise<void> {
    set({ loadingMain: true });
    try {
      const answer = await postFetch("api/pageLookup", {
        lookup: { ...state.lookupDoc, lookup_page: page },
      });
      await loadLookup(lookupDocOf(answer), false);
    } catch (error) {
      log(failurePrefix, error);
      set({ loadingMain: false });
    }
  }

  return {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    postFetch,

    async initConfig() {
      set({ loadingMain: true });
      try {
        const config = readUserConfig(await postFetch("api/userConfig", {}));
        set({
          menuDoc: config.menuDoc,
          entityMap: config.entityMap,
          defaultTZ: config.defaultTZ,
          globalSelects: config.globalSelects,
          dropRules: config.dropRules,
          linkCount: config.linkCount,
          reminderCount: config.reminderCount,
          flagCount: config.flagCount,
          currentUserId: config.currentUserId,
        });
        await loadLookup(chooseFirstLookup(config.lookupDoc, config.menuDoc), false);
      } catch (error) {
        log("Failed to load user config:", error);
        set({ loadingMain: false });
      }
    },

    setLookup: (lookup) => loadLookup(lookup, false),

    async paging(delta) {
      const target = pagingTarget(state.lookupDoc, state.hitPages, delta);
      if (target !== null) await goToPage(target, "Failed to page lookup:");
    },

    async navigateToPage() {
      const typed = typedPage(state.currentPageInput, state.lookupDoc, state.hitPages);
      if (typed.kind === "reset") set({ currentPageInput: typed.text });
      else if (typed.kind === "go") await goToPage(typed.page, "Failed to navigate to page:");
    },

    async applyFilter(filter) {
      try {
        const answer = await postFetch("api/updateLookup", {
          lookup: state.lookupDoc,
          filter,
          clear: false,
        });
        if (changedNothing(answer)) return;
        await loadLookup(lookupDocOf(answer), false);
      } catch (error) {
        log("Failed to apply filter:", error);
      }
    },

    async clearFilter() {
      try {
        const answer = await postFetch("api/updateLookup", {
          lookup: state.lookupDoc,
          filter: {},
          clear: true,
        });
        await loadLookup(lookupDocOf(answer), false);
      } catch (error) {
        log("Failed to clear filter:", error);
      }
    },

    async switchViewStyle(style) {
      const lookupId = state.lookupDoc._id;
      if (lookupId === undefined || lookupId === "") return;
      try {
        const answer = await postFetch("api/setLookupViewStyle", {
          lookup_id: lookupId,
          view_style: style,
        });
        const lookup = lookupDocOf(answer);
        if (lookup) await loadLookup(lookup, false);
      } catch (error) {
        log("Failed to switch view style:", error);
      }
    },

    socketUpdateTableRow(entity, dataDoc, newDocument) {
      // Pushed between renders: read the latest lookup document, never a copy.
      const lookup = state.lookupDoc;
      if (lookup.lookup_entity !== entity) return;
      if (newDocument && lookupPage(lookup) === 0) {
        void loadLookup(lookup, true);
        return;
      }
      if (dataDoc === null) return;
      const id = dataDoc._id;
      if (typeof id !== "string") return;
      if (pendingRows === null) {
        pendingRows = new Map();
        nextFrame(applyPendingRows);
      }
      const earlier = pendingRows.get(id);
      pendingRows.set(id, earlier === undefined ? dataDoc : { ...earlier, ...dataDoc });
    },

    setCurrentPageInput(text) {
      set({ currentPageInput: text });
    },
    setLinkCount(count) {
      set({ linkCount: count });
    },
    setReminderCount(count) {
      set({ reminderCount: count });
    },
    setFlagCount(count) {
      set({ flagCount: count });
    },
    setLockedDocs(locked) {
      set({ lockedDocs: locked });
    },
    setFlaggedDocs(next) {
      set({ flaggedDocs: typeof next === "function" ? next(state.flaggedDocs) : next });
    },
  };
}
