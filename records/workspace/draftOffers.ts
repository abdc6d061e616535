// The drafts found after sign-in, offered one by one: "Restore" opens the
// record and puts the draft's edits, unsaved, over the server's copy as it is
// now (fields changed meanwhile show as conflicts); "Discard" removes the
// draft. A plain store (a list and listeners); DraftStrip shows it.

import {
  applyDraft,
  decodeDraft,
  DRAFT_ERROR,
  type Draft,
  type DraftKeeper,
  type DraftLog,
  type DraftStorage,
} from "./drafts.ts";
import type { WorkspaceRegistry } from "./registry.ts";
import type { Workspace } from "./workspace.ts";

/** What the strip shows of one draft. */
export interface DraftOffer {
  id: string;
  entity: string;
  title: string;
}

export interface DraftOffersOptions {
  registry: WorkspaceRegistry;
  /** Opens the record's window (window placement's openBox). */
  open: (entity: string, id: string) => void;
  log?: DraftLog | undefined;
}

export interface DraftOffers {
  getSnapshot: () => readonly DraftOffer[];
  subscribe: (listener: () => void) => () => void;
  /**
   * Lists the drafts of `storage` and offers each that decodes; a draft of
   * a record that is already open with unsaved changes is passed over. The
   * keeper takes over each restored draft.
   */
  start: (storage: DraftStorage, keeper: DraftKeeper) => Promise<void>;
  /**
   * Opens the record and, once it has loaded, applies the draft. The offer
   * leaves the strip at once; it comes back when the record cannot be loaded.
   */
  restore: (id: string) => Promise<void>;
  /**
   * Drops the offer of a record whose draft this run has replaced (the user
   * edited the record before choosing).
   */
  withdraw: (id: string) => void;
  /** Removes the draft and its offer. */
  discard: (id: string) => Promise<void>;
  /** Drops every offer and every restore still waiting for its record. */
  dispose: () => void;
}

export function createDraftOffers(options: DraftOffersOptions): DraftOffers {
  const { registry } = options;
  const log =
    options.log ??
    ((prefix, error) => {
      console.error(prefix, error);
    });
  const drafts = new Map<string, Draft>();
  let offers: readonly DraftOffer[] = [];
  let storage: DraftStorage | null = null;
  let keeper: DraftKeeper | null = null;
  let generation = 0;
  const waits = new Set<() => void>();
  const listeners = new Set<() => void>();

  function publish() {
    offers = [...drafts.values()].map(({ id, entity, title }) => ({ id, entity, title }));
    for (const listener of [...listeners]) listener();
  }

  /** The record's workspace once it has loaded; null when it loaded without data or the offers ended. */
  function loaded(id: string): Promise<Workspace | null> {
    return new Promise((resolve) => {
      let stopWorkspace: (() => void) | null = null;
      let watching: Workspace | undefined;
      const finish = (result: Workspace | null) => {
        stopRegistry();
        stopWorkspace?.();
        waits.delete(end);
        resolve(result);
      };
      const end = () => {
        finish(null);
      };
      const check = () => {
        const workspace = registry.workspaceOf(id);
        if (workspace !== watching) {
          stopWorkspace?.();
          stopWorkspace = workspace ? workspace.subscribe(check) : null;
          watching = workspace;
        }
        if (workspace === undefined) return;
        const snapshot = workspace.getSnapshot();
        if (snapshot.loading) return;
        finish(snapshot.data === null ? null : workspace);
      };
      const stopRegistry = registry.subscribe(check);
      waits.add(end);
      check();
    });
  }

  return {
    getSnapshot: () => offers,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    async start(given, givenKeeper) {
      storage = given;
      keeper = givenKeeper;
      const own = ++generation;
      let stored;
      try {
        stored = await given.list();
      } catch (error) {
        log(DRAFT_ERROR, error);
        return;
      }
      if (own !== generation) return;
      for (const entry of stored) {
        const draft = decodeDraft(entry);
        if (draft === null) continue;
        if (registry.workspaceOf(draft.id)?.getSnapshot().hasUnsavedChanges) continue;
        drafts.set(draft.id, draft);
      }
      publish();
    },
    async restore(id) {
      const draft = drafts.get(id);
      if (draft === undefined) return;
      drafts.delete(id);
      publish();
      const own = generation;
      options.open(draft.entity, draft.id);
      const workspace = await loaded(draft.id);
      if (own !== generation) return;
      if (workspace === null || !applyDraft(workspace.handle, draft)) {
        drafts.set(id, draft);
        publish();
        return;
      }
      keeper?.adopt(draft.id);
    },
    withdraw(id) {
      if (drafts.delete(id)) publish();
    },
    async discard(id) {
      if (!drafts.delete(id)) return;
      publish();
      try {
        await storage?.remove(id);
      } catch (error) {
        log(DRAFT_ERROR, error);
      }
    },
    dispose() {
      generation += 1;
      for (const end of [...waits]) end();
      drafts.clear();
      storage = null;
      keeper = null;
      publish();
    },
  };
}
