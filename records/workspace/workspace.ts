// One open record's workspace: the record as shown and edited, its layout
// configuration, and the baseline the unsaved changes are measured against.
// A plain store (a snapshot and listeners); the workspace registry owns the
// workspaces of records with an id, and useWorkspace wires one into a view.
//
// A newer server copy (a save refused because others changed the same
// fields, or the record fetched again after a reconnect) becomes the new
// baseline under the user's edits: fields the user did not change take the
// server's values, the user's edits stay, and a field both changed is a
// conflict the user settles with "Keep mine" or "Take theirs".

import { RequestError } from "../../client/request/request.ts";
import { readConflictAnswer, readRecordAnswer, readSavedRecord } from "../decode/record.ts";
import { deepCopy, hasUnsavedChanges, metaFields, withoutMeta } from "./difference.ts";
import { REFUSED_PATH, writePath } from "../../client/decode/fieldPath.ts";
import { mergeRecords, setAtFieldPath, valueAtFieldPath, type FieldConflict } from "./merge.ts";
import type { BoxConfig, DocRecord, UpdateDataOptions, WorkspaceHandle } from "./types.ts";

/** The shortest time the saving state shows, so a quick save is still seen. */
export const MIN_SAVE_MS = 800;

export const FETCH_ERROR = "WorkSpaceResolver fetch error:";
export const SAVE_ERROR = "WorkSpaceResolver save error:";

/** Who changed a conflicting field when the server does not say. */
export const SOMEONE_ELSE = "someone else";

/** A field the user and someone else both changed, waiting for the user's choice. */
export interface WorkspaceConflict extends FieldConflict {
  /** Who changed it meanwhile: a name, or SOMEONE_ELSE. */
  by: string;
}

export interface WorkspaceSnapshot {
  data: DocRecord | null;
  boxConfig: BoxConfig | null;
  baseline: DocRecord | null;
  loading: boolean;
  saving: boolean;
  /** Increased on every save and every baseline reset. */
  version: number;
  hasUnsavedChanges: boolean;
  /** Fields changed on both sides, in the server's order; empty when none. */
  conflicts: readonly WorkspaceConflict[];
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
   * save is under way, while conflicts wait for a choice, or in a read-only
   * window. A save refused with 409 takes the answer's current record as
   * the baseline, keeps the edits and shows the conflicts; once every one is
   * settled the save runs again. Never rejects.
   */
  save: () => Promise<void>;
  /** Settles a conflict with the user's value. */
  keepMine: (field: string) => void;
  /** Settles a conflict with the server's value. */
  takeTheirs: (field: string) => void;
  /**
   * Fetches the record again and merges it under the unsaved edits (fields
   * changed on both sides become conflicts). Does nothing before the record
   * has loaded, while a save runs, or for a given record. Never rejects.
   */
  catchUp: () => Promise<void>;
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
  let conflicts: readonly WorkspaceConflict[] = [];
  // A refused save runs again once the user has settled every conflict.
  let saveWhenSettled = false;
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
      conflicts,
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

  function mergeServerPatch(patch: DocRecord) {
    if (data === null || baseline === null) return;
    takeServerCopy({ ...baseline, ...deepCopy(patch) }, []);
  }

  const handle: WorkspaceHandle = {
    entity: options.entity,
    getData: () => data,
    getBoxConfig: () => boxConfig,
    getInitialData: () => baseline,
    updateData,
    mergeServerPatch,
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

  /**
   * Takes `current` as the baseline under the unsaved edits. `named` are the
   * conflicts the server reported (with who changed them); the merge's own
   * are added, and earlier unsettled ones are kept with the server's value.
   */
  function takeServerCopy(current: DocRecord, named: readonly WorkspaceConflict[]) {
    if (data === null || baseline === null) return;
    const mine = data;
    const result = mergeRecords(baseline, mine, current);
    let next = result.merged;
    const found = new Map<string, WorkspaceConflict>();
    for (const conflict of named) found.set(conflict.field, conflict);
    for (const conflict of result.conflicts) {
      if (!found.has(conflict.field)) found.set(conflict.field, { ...conflict, by: SOMEONE_ELSE });
    }
    for (const earlier of conflicts) {
      if (found.has(earlier.field)) continue;
      found.set(earlier.field, {
        ...earlier,
        theirs: valueAtFieldPath(current, earlier.field) ?? null,
      });
    }
    // A conflicting field shows the user's value until the user chooses.
    for (const conflict of found.values()) {
      const own = valueAtFieldPath(mine, conflict.field);
      next = setAtFieldPath(next, conflict.field, own ?? null);
      found.set(conflict.field, { ...conflict, mine: own ?? null });
    }
    data = next;
    baseline = deepCopy(withoutMeta(current));
    conflicts = [...found.values()];
    version += 1;
    publish();
  }

  function settle(field: string, value: (conflict: WorkspaceConflict) => unknown) {
    const conflict = conflicts.find((entry) => entry.field === field);
    if (conflict === undefined || data === null) return;
    data = setAtFieldPath(data, field, value(conflict));
    conflicts = conflicts.filter((entry) => entry !== conflict);
    publish();
    if (conflicts.length === 0 && saveWhenSettled) {
      saveWhenSettled = false;
      void save();
    }
  }

  async function save() {
    if (options.readOnly || saving || !snapshot.hasUnsavedChanges || data === null) return;
    if (conflicts.length > 0) return;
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
      const refused = error instanceof RequestError && error.status === 409;
      const answer = refused ? readConflictAnswer(error.answer) : null;
      if (answer === null) {
        log(SAVE_ERROR, error);
      } else {
        takeServerCopy(
          answer.current,
          answer.conflicts.map(({ field, theirs, base, by }) => ({
            field,
            mine: null,
            theirs,
            base,
            by: by ?? SOMEONE_ELSE,
          })),
        );
        saveWhenSettled = conflicts.length > 0;
      }
    } finally {
      saving = false;
      publish();
    }
  }

  async function catchUp() {
    if (given !== null || documentId === null || !running || loading || saving) return;
    if (data === null || baseline === null) return;
    const own = generation;
    // Read afresh after the wait: a stop or a save may have come meanwhile.
    const current = () => own === generation && running;
    const busy = () => saving;
    try {
      const answer = await postFetch("api/crudFetch", {
        document_id: documentId,
        entity: options.entity,
      });
      if (!current() || busy()) return;
      const read = readRecordAnswer(answer);
      if (read === null) throw new Error("the record answer is not an object");
      if (read.boxConfig !== null) boxConfig = read.boxConfig;
      takeServerCopy(read.record, []);
    } catch (error) {
      if (current()) log(FETCH_ERROR, error);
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
      const next = writePath(data, name, value);
      if (next === null) {
        log(REFUSED_PATH, name);
        return;
      }
      data = next;
      publish();
    },
    updateData,
    patchData,
    prependData,
    save,
    keepMine(field) {
      settle(field, (conflict) => conflict.mine);
    },
    takeTheirs(field) {
      settle(field, (conflict) => conflict.theirs);
    },
    catchUp,
  };
}
