// One open record's workspace: the record as shown and edited, its layout
// configuration, and the baseline the unsaved changes are measured against.
// A plain store (a snapshot and listeners); the workspace registry owns the
// workspaces of records with an id, and useWorkspace wires one into a view.

import { readRecordAnswer, readSavedRecord } from "../decode/record.ts";
import { deepCopy, hasUnsavedChanges, metaFields, setAtPath, withoutMeta } from "./difference.ts";
import type { BoxConfig, DocRecord, UpdateDataOptions, WorkspaceHandle } from "./types.ts";

/** The shortest time the saving state shows, so a quick save is still seen. */
export const MIN_SAVE_MS = 800;

export const FETCH_ERROR = "WorkSpaceResolver fetch error:";
export const SAVE_ERROR = "WorkSpaceResolver save error:";

export interface WorkspaceSnapshot {
  data: DocRecord | null;
  boxConfig: BoxConfig | null;
  baseline: DocRecord | null;
  loading: boolean;
  saving: boolean;
  /** Increased on every save and every baseline reset. */
  version: number;
  hasUnsavedChanges: boolean;
}

export interface WorkspaceTimers {
  setTimeout: (callback: () => void, ms: number) => unknown;
  now: () => number;
}

/** A record already at hand (a snapshot's), with its layout configuration. */
export interface GivenRecord {
  data: DocRecord;
  boxConfig?: BoxConfig | null | undefined;
}

export interface WorkspaceOptions {
  entity: string;
  /** None for read-only windows (snapshots). */
  documentId?: string | number | null | undefined;
  /** Shown as loaded, with itself as the baseline, and never fetched. */
  record?: GivenRecord | null | undefined;
  /** Read-only windows offer no save. */
  readOnly?: boolean | undefined;
  postFetch: (path: string, body?: unknown) => Promise<unknown>;
  timers?: WorkspaceTimers | undefined;
  /** The diagnostic log; the console by default. */
  log?: ((prefix: string, error: unknown) => void) | undefined;
}

export interface Workspace {
  getSnapshot: () => WorkspaceSnapshot;
  subscribe: (listener: () => void) => () => void;
  /**
   * Fetches the record unless it was given. May run again after stop (a
   * remount).
   */
  start: () => void;
  /** Answers of fetches started before are dropped. */
  stop: () => void;
  handle: WorkspaceHandle;
  setData: (next: DocRecord | null | ((data: DocRecord | null) => DocRecord | null)) => void;
  /** Sets a field; a dotted name writes into the nested objects along it. */
  updateField: (name: string, value: unknown) => void;
  updateData: (partial: DocRecord, options?: UpdateDataOptions) => void;
  patchData: (patch: DocRecord) => void;
  prependData: (key: string, value: unknown) => void;
  /** Replaces the request function (a window's may change while it shows). */
  setPostFetch: (postFetch: WorkspaceOptions["postFetch"]) => void;
  /**
   * Posts the record without its `meta__` fields and takes the answer as the
   * new data and baseline. Does nothing without unsaved changes, while a
   * save is under way, or in a read-only window. Never rejects.
   */
  save: () => Promise<void>;
}

const defaultTimers: WorkspaceTimers = {
  setTimeout: (callback, ms) => globalThis.setTimeout(callback, ms),
  now: () => Date.now(),
};

function defaultLog(prefix: string, error: unknown) {
  console.error(prefix, error);
}

export function createWorkspace(options: WorkspaceOptions): Workspace {
  const timers = options.timers ?? defaultTimers;
  const log = options.log ?? defaultLog;
  const given = options.record ?? null;
  const documentId = options.documentId ?? null;
  let postFetch = options.postFetch;

  let data: DocRecord | null = given?.data ?? null;
  let boxConfig: BoxConfig | null = given?.boxConfig ?? null;
  let baseline: DocRecord | null = given ? deepCopy(given.data) : null;
  let loading = given === null;
  let saving = false;
  let version = 0;
  let snapshot = build();

  // Each start opens a new generation; a fetch answers only its own.
  let generation = 0;
  let running = false;
  const listeners = new Set<() => void>();

  function build(): WorkspaceSnapshot {
    return {
      data,
      boxConfig,
      baseline,
      loading,
      saving,
      version,
      hasUnsavedChanges: hasUnsavedChanges(data, baseline),
    };
  }
  function publish() {
    snapshot = build();
    for (const listener of [...listeners]) listener();
  }

  function updateData(partial: DocRecord, { resetDirty = false }: UpdateDataOptions = {}) {
    if (data === null) return;
    data = { ...data, ...partial };
    if (resetDirty) {
      baseline = deepCopy(data);
      version += 1;
    } else if (baseline !== null) {
      baseline = { ...baseline, ...deepCopy(partial) };
    }
    publish();
  }
  function patchData(patch: DocRecord) {
    if (data === null) return;
    data = { ...data, ...patch };
    publish();
  }
  function prependData(key: string, value: unknown) {
    if (data === null) return;
    const current = data[key];
    data = { ...data, [key]: [value, ...(Array.isArray(current) ? (current as unknown[]) : [])] };
    publish();
  }

  const handle: WorkspaceHandle = {
    entity: options.entity,
    getData: () => data,
    getBoxConfig: () => boxConfig,
    getInitialData: () => baseline,
    updateData,
    patchData,
    prependData,
  };

  async function fetchRecord(own: number) {
    loading = true;
    data = null;
    publish();
    try {
      const answer = await postFetch("api/crudFetch", {
        document_id: documentId,
        entity: options.entity,
      });
      if (own !== generation || !running) return;
      const read = readRecordAnswer(answer);
      if (read === null) throw new Error("the record answer is not an object");
      boxConfig = read.boxConfig;
      data = read.record;
      baseline = deepCopy(read.record);
      loading = false;
      publish();
    } catch (error) {
      if (own !== generation || !running) return;
      log(FETCH_ERROR, error);
      loading = false;
      publish();
    }
  }

  function wait(ms: number): Promise<void> {
    return new Promise((resolve) => {
      timers.setTimeout(resolve, ms);
    });
  }

  return {
    getSnapshot: () => snapshot,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    start() {
      if (running) return;
      running = true;
      generation += 1;
      if (given === null) void fetchRecord(generation);
    },
    stop() {
      if (!running) return;
      running = false;
      generation += 1;
    },
    handle,
    setPostFetch(next) {
      postFetch = next;
    },
    setData(next) {
      data = typeof next === "function" ? next(data) : next;
      publish();
    },
    updateField(name, value) {
      if (data === null) return;
      data = name.includes(".") ? setAtPath(data, name, value) : { ...data, [name]: value };
      publish();
    },
    updateData,
    patchData,
    prependData,
    async save() {
      if (options.readOnly || saving || !snapshot.hasUnsavedChanges || data === null) return;
      saving = true;
      publish();
      const started = timers.now();
      try {
        const answer = await postFetch("api/crudEdit", {
          document: deepCopy(withoutMeta(data)),
        });
        const saved = readSavedRecord(answer);
        if (saved !== null) {
          // The data may have changed while the answer was on its way.
          const shown = handle.getData();
          const next = { ...saved, ...(shown === null ? {} : metaFields(shown)) };
          data = next;
          baseline = deepCopy(next);
        }
        version += 1;
        publish();
        const elapsed = timers.now() - started;
        if (elapsed < MIN_SAVE_MS) await wait(MIN_SAVE_MS - elapsed);
      } catch (error) {
        log(SAVE_ERROR, error);
      } finally {
        saving = false;
        publish();
      }
    },
  };
}
