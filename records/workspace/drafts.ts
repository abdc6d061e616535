// Drafts of unsaved edits, so that a crash, a kill or a power cut loses
// none. A draft holds one record's edited top-level fields (the user's
// values and the baseline's values they replaced) and the server version the
// edits were made on. The keeper writes the draft of every workspace with
// unsaved changes at most DRAFT_DELAY_MS after a change, from a timer and
// never from the change itself, and removes it once the record is saved, its
// edits are undone, or its window is closed. After the next sign-in the
// offers (draftOffers.ts) give each draft back.
//
// Where drafts are kept is a DraftStorage bound to one user of one
// environment and server: another user never reaches them.

import { isRecord } from "../../client/decode/json.ts";
import { windowTitle } from "../decode/recordTitle.ts";
import { deepCopy, deepDifferent, META_PREFIX } from "./difference.ts";
import type { WorkspaceRegistry } from "./registry.ts";
import type { DocRecord, WorkspaceHandle } from "./types.ts";
import type { Workspace, WorkspaceSnapshot } from "./workspace.ts";

/** The longest a change waits before its draft is written. */
export const DRAFT_DELAY_MS = 1000;

/** Diagnostic log prefix of a draft that could not be written or removed. */
export const DRAFT_ERROR = "Draft error:";

/** The draft format this version writes and reads. */
const FORMAT = 1;

/** The record ids a draft may be kept for (the host's file names). */
const DRAFT_ID = /^[A-Za-z0-9_-]{1,128}$/;

export interface Draft {
  /** The record's id, as text. */
  id: string;
  entity: string;
  /** The record's title when the draft was written, for the offer. */
  title: string;
  /** The baseline's `document_revision`: the server version the edits were made on. */
  revision: number | null;
  /** The edited top-level fields with the user's values. */
  edits: DocRecord;
  /** The same fields with the baseline's values (null where the baseline had none). */
  base: DocRecord;
}

/** One stored draft as the storage gives it back. */
export interface StoredDraft {
  id: string;
  text: string;
}

/** Where one user's drafts are kept. Calls may fail (rejected promises). */
export interface DraftStorage {
  write: (id: string, text: string) => Promise<unknown>;
  list: () => Promise<StoredDraft[]>;
  remove: (id: string) => Promise<unknown>;
}

export type DraftLog = (prefix: string, error: unknown) => void;

const consoleLog: DraftLog = (prefix, error) => {
  console.error(prefix, error);
};

/** Whether drafts can be kept for a record with this id. */
export function isDraftId(id: string): boolean {
  return DRAFT_ID.test(id);
}

/**
 * The draft of a loaded workspace: its top-level fields (but the `meta__`
 * ones) whose values differ from the baseline. Null while it has no data or
 * baseline, and when nothing differs.
 */
export function draftOf(id: string, entity: string, snapshot: WorkspaceSnapshot): Draft | null {
  const { data, baseline } = snapshot;
  if (data === null || baseline === null) return null;
  const edits: DocRecord = {};
  const base: DocRecord = {};
  for (const key of new Set([...Object.keys(data), ...Object.keys(baseline)])) {
    if (key.startsWith(META_PREFIX)) continue;
    if (!deepDifferent(data[key], baseline[key])) continue;
    edits[key] = data[key] ?? null;
    base[key] = baseline[key] ?? null;
  }
  if (Object.keys(edits).length === 0) return null;
  const revision = baseline.document_revision;
  return {
    id,
    entity,
    title: windowTitle(data, entity),
    revision: typeof revision === "number" ? revision : null,
    edits: deepCopy(edits),
    base: deepCopy(base),
  };
}

export function encodeDraft(draft: Draft): string {
  return JSON.stringify({ format: FORMAT, ...draft });
}

/** The draft in a stored text, or null when the text is not one of this format for `id`. */
export function decodeDraft(stored: StoredDraft): Draft | null {
  let value: unknown;
  try {
    value = JSON.parse(stored.text);
  } catch {
    return null;
  }
  if (!isRecord(value) || value.format !== FORMAT) return null;
  const { id, entity, title, revision, edits, base } = value;
  if (id !== stored.id || typeof entity !== "string" || entity === "") return null;
  if (typeof title !== "string" || !isRecord(edits) || !isRecord(base)) return null;
  if (revision !== null && typeof revision !== "number") return null;
  if (Object.keys(edits).length === 0) return null;
  return { id, entity, title, revision, edits, base };
}

/**
 * Puts the draft's edits, unsaved, over the record as the workspace holds it
 * now (the current server copy). A field someone else changed since the
 * draft was written becomes a conflict the user settles, as with a pushed
 * change; every other edited field shows the user's value. Returns false
 * when the workspace has no data.
 */
export function applyDraft(handle: WorkspaceHandle, draft: Draft): boolean {
  const current = handle.getData();
  if (current === null) return false;
  const base: DocRecord = {};
  const theirs: DocRecord = {};
  for (const key of Object.keys(draft.edits)) {
    base[key] = draft.base[key] ?? null;
    theirs[key] = current[key] ?? null;
  }
  // The baseline the edits were made on, the edits over it, then the
  // server's copy merged under them.
  handle.updateData(deepCopy(base));
  handle.patchData(deepCopy(draft.edits));
  handle.mergeServerPatch(theirs);
  return true;
}

/** Draft storage whose calls run one after another, in call order. */
export function inOrder(storage: DraftStorage): DraftStorage {
  let last: Promise<unknown> = Promise.resolve();
  function queue<T>(call: () => Promise<T>): Promise<T> {
    const next = last.then(call, call);
    last = next.catch(() => undefined);
    return next;
  }
  return {
    write: (id, text) => queue(() => storage.write(id, text)),
    list: () => queue(() => storage.list()),
    remove: (id) => queue(() => storage.remove(id)),
  };
}

export interface DraftTimers {
  setTimeout: (callback: () => void, ms: number) => unknown;
  clearTimeout: (handle: unknown) => void;
}

export interface DraftKeeperOptions {
  registry: WorkspaceRegistry;
  storage: DraftStorage;
  timers: DraftTimers;
  delayMs?: number | undefined;
  log?: DraftLog | undefined;
  /** Told of every draft written: it replaces any draft an earlier run left for the record. */
  onWrite?: ((id: string) => void) | undefined;
}

export interface DraftKeeper {
  /**
   * Treats the record's draft as written by this keeper (a restored draft):
   * it is rewritten or removed as the workspace changes.
   */
  adopt: (id: string) => void;
  /** Writes or removes the drafts of every change not yet written, now. */
  flush: () => void;
  /**
   * Writes what is pending and stops following the registry. Drafts stay:
   * the session ends, but the edits were not given up.
   */
  dispose: () => void;
}

export function createDraftKeeper(options: DraftKeeperOptions): DraftKeeper {
  const { registry, storage, timers } = options;
  const delayMs = options.delayMs ?? DRAFT_DELAY_MS;
  const log = options.log ?? consoleLog;
  const watched = new Map<string, { workspace: Workspace; stop: () => void }>();
  /** Records whose draft is in the storage. */
  const written = new Set<string>();
  /** Records changed since the last flush. */
  const pending = new Set<string>();
  let timer: unknown = null;
  let disposed = false;

  // Runs on every change of every open record: it only notes the record and
  // arms the timer, so typing pays for nothing else.
  function changed(id: string) {
    pending.add(id);
    timer ??= timers.setTimeout(flush, delayMs);
  }

  function failed(error: unknown) {
    log(DRAFT_ERROR, error);
  }

  function remove(id: string) {
    if (!written.delete(id)) return;
    storage.remove(id).catch(failed);
  }

  function flush() {
    if (timer !== null) {
      timers.clearTimeout(timer);
      timer = null;
    }
    const ids = [...pending];
    pending.clear();
    for (const id of ids) {
      const workspace = watched.get(id)?.workspace;
      if (workspace === undefined) continue;
      const snapshot = workspace.getSnapshot();
      // A record being fetched again (a restore) keeps its draft until it shows.
      if (snapshot.loading || snapshot.data === null) continue;
      const draft = draftOf(id, workspace.handle.entity, snapshot);
      if (draft === null) {
        remove(id);
        continue;
      }
      written.add(id);
      storage.write(id, encodeDraft(draft)).catch(failed);
      options.onWrite?.(id);
    }
  }

  function sync() {
    const open = new Set(registry.ids());
    for (const [id, entry] of [...watched]) {
      const workspace = registry.workspaceOf(id);
      if (open.has(id) && workspace === entry.workspace) continue;
      entry.stop();
      watched.delete(id);
      pending.delete(id);
      // The window was closed: its unsaved edits were given up.
      remove(id);
    }
    for (const id of open) {
      if (watched.has(id) || !isDraftId(id)) continue;
      const workspace = registry.workspaceOf(id);
      if (workspace === undefined) continue;
      watched.set(id, {
        workspace,
        stop: workspace.subscribe(() => {
          changed(id);
        }),
      });
      if (workspace.getSnapshot().hasUnsavedChanges || written.has(id)) changed(id);
    }
  }

  const stopRegistry = registry.subscribe(sync);
  sync();

  return {
    adopt(id) {
      if (disposed) return;
      written.add(id);
      changed(id);
    },
    flush,
    dispose() {
      if (disposed) return;
      disposed = true;
      flush();
      stopRegistry();
      for (const entry of watched.values()) entry.stop();
      watched.clear();
    },
  };
}
