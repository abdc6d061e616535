// The session's last notes in the view tree: the provider injects the store
// made with the session; footers read one record's note through useLastNote.

import { createContext, useContext, useSyncExternalStore, type ReactNode } from "react";
import type { LastNotes } from "./lastNotes.ts";
import type { Note } from "./notes.ts";

const LastNotesContext = createContext<LastNotes | null>(null);

export function LastNotesProvider({ store, children }: { store: LastNotes; children: ReactNode }) {
  return <LastNotesContext.Provider value={store}>{children}</LastNotesContext.Provider>;
}

/**
 * The session's last notes; null outside a provider (a frame drawn on its
 * own, as in its tests), where footers show "add note" and ask nothing.
 */
export function useLastNotes(): LastNotes | null {
  return useContext(LastNotesContext);
}

const NO_NOTES = () => () => undefined;

/** The record's last note; null without a record, a note or a provider. */
export function useLastNote(documentId: string | null): Note | null {
  const store = useLastNotes();
  return useSyncExternalStore(store?.subscribe ?? NO_NOTES, () =>
    store === null || documentId === null ? null : store.get(documentId),
  );
}
