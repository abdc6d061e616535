// The last note of each open record, for the footers of all its panes: one
// store for the session, so a note posted in one pane shows in every pane of
// the record. A later post or fetch of a record replaces what an earlier,
// slower answer would bring.

import type { PostFetch } from "../../client/request/request.ts";
import { readLastNote, type Note } from "./notes.ts";

export interface LastNotes {
  /** The record's last note; null when it has none or it is not known yet. */
  get: (documentId: string) => Note | null;
  subscribe: (listener: () => void) => () => void;
  /** Asks the server for the record's last note; failures keep what was known. */
  refresh: (documentId: string) => Promise<void>;
  /** A note just posted to the record. */
  set: (documentId: string, note: Note) => void;
}

export function createLastNotes({ postFetch }: { postFetch: PostFetch }): LastNotes {
  const notes = new Map<string, Note | null>();
  /** Bumped by every refresh and set of a record: only the latest counts. */
  const versions = new Map<string, number>();
  const listeners = new Set<() => void>();

  function bump(id: string): number {
    const version = (versions.get(id) ?? 0) + 1;
    versions.set(id, version);
    return version;
  }
  function store(id: string, note: Note | null) {
    notes.set(id, note);
    for (const listener of [...listeners]) listener();
  }

  return {
    get: (id) => notes.get(id) ?? null,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    async refresh(id) {
      const own = bump(id);
      try {
        const answer = await postFetch("api/dialogueFetchLast", { document_id: id });
        if (versions.get(id) === own) store(id, readLastNote(answer));
      } catch {
        // The request client has shown the failure; the last note stays.
      }
    },
    set(id, note) {
      bump(id);
      store(id, note);
    },
  };
}
