// The flags tool of one record: its flags as the signed-in user sees them,
// each muted or not. A mute or unmute is only asked for: the list changes
// when the server pushes the record's new `flag_docs`, so every window of
// the record (in any client of the same user) shows the same state.

import { idText, isRecord, nonEmptyString, recordsOf } from "../../client/decode/json.ts";
import type { PostFetch } from "../../client/request/request.ts";

export interface Flag {
  id: string;
  message: string;
  muted: boolean;
}

export interface FlagsState {
  /** Null while loading. */
  flags: readonly Flag[] | null;
}

export interface FlagsStore {
  getState: () => FlagsState;
  subscribe: (listener: () => void) => () => void;
  /** The tool opened: loads the record's flags. */
  start: () => void;
  /** A pushed patch of a record; one of this record that carries `flag_docs` replaces the list. */
  applyPatch: (docId: unknown, patch: unknown) => void;
  /** Asks the server to flip the user's mute of the flag. */
  toggleMute: (flag: Flag) => void;
  close: () => void;
}

export interface FlagsStoreOptions {
  documentId: string | null;
  entity: string | null;
  postFetch: PostFetch;
}

/** A list of flag records (`flags` or `flag_docs`); entries without an id are left out. */
export function readFlags(value: unknown): Flag[] {
  return recordsOf(value).flatMap((doc) => {
    const id = idText(doc._id);
    if (id === null) return [];
    const mutedAt = doc.flag_muted_at;
    return [
      {
        id,
        message: nonEmptyString(doc.flag_message) ?? "",
        muted: mutedAt !== null && mutedAt !== undefined && mutedAt !== "" && mutedAt !== false,
      },
    ];
  });
}

export function createFlagsStore({ documentId, entity, postFetch }: FlagsStoreOptions): FlagsStore {
  let state: FlagsState = { flags: null };
  let open = false;
  // A pushed list is newer than any answer still on its way.
  let pushed = false;
  const listeners = new Set<() => void>();

  function set(flags: readonly Flag[]) {
    state = { flags };
    for (const listener of [...listeners]) listener();
  }

  return {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    start() {
      open = true;
      if (documentId === null || entity === null) {
        set([]);
        return;
      }
      postFetch("api/flagFetch", {
        document_id: documentId,
        options: { flag_document_entity: entity },
      }).then(
        (answer) => {
          if (open && !pushed) set(readFlags(isRecord(answer) ? answer.flags : undefined));
        },
        () => {
          if (open && !pushed) set([]);
        },
      );
    },
    applyPatch(docId, patch) {
      if (!open || documentId === null || idText(docId) !== documentId) return;
      if (!isRecord(patch) || !("flag_docs" in patch)) return;
      pushed = true;
      set(readFlags(patch.flag_docs));
    },
    toggleMute(flag) {
      if (documentId === null || entity === null) return;
      // A failure shows the request's toast; the list stays as it is.
      postFetch("api/flagToggleMute", {
        flag_id: flag.id,
        flag_document_entity: entity,
        flag_document_id: documentId,
      }).catch(() => undefined);
    },
    close() {
      open = false;
    },
  };
}
