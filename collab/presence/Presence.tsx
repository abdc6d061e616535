// Who else has a record open: a pane reports its record and whether it holds
// unsaved changes through usePresence, and the frame draws the other users'
// initials in its header with PresenceTags. The session's presence store
// (presence.ts) does the counting; the provider only injects it.

import { createContext, useContext, useEffect, useSyncExternalStore, type ReactNode } from "react";
import type { PresencePerson, PresenceStore } from "./presence.ts";
import "./presence.css";

export type { PresencePerson } from "./presence.ts";

/** Initials drawn before the rest are counted as "+N". */
export const MAX_PRESENCE_TAGS = 3;

const PresenceContext = createContext<PresenceStore | null>(null);

export function PresenceProvider({
  store,
  children,
}: {
  store: PresenceStore;
  children: ReactNode;
}) {
  return <PresenceContext.Provider value={store}>{children}</PresenceContext.Provider>;
}

const NOBODY: readonly PresencePerson[] = [];
const ignore = () => () => undefined;

/**
 * Reports this pane's record (while mounted) and whether its workspace is
 * dirty; answers the other users who have the record open. Outside a
 * provider (a lone frame in a test) it reports nothing and answers nobody.
 */
export function usePresence(documentId: string | null, dirty: boolean): readonly PresencePerson[] {
  const store = useContext(PresenceContext);
  useEffect(() => {
    if (store === null || documentId === null) return;
    return store.register(documentId, false);
  }, [store, documentId]);
  useEffect(() => {
    if (store !== null && documentId !== null) store.setDirty(documentId, dirty);
  }, [store, documentId, dirty]);
  return useSyncExternalStore(store?.subscribe ?? ignore, () =>
    store === null || documentId === null ? NOBODY : store.others(documentId),
  );
}

/** What the tooltip says of one person. */
function describe(person: PresencePerson): string {
  return person.editing ? `${person.name} (editing)` : person.name;
}

/** The other users' initials, at most three and then "+N"; the tooltip names everyone. */
export function PresenceTags({ people }: { people: readonly PresencePerson[] }) {
  if (people.length === 0) return null;
  const shown = people.slice(0, MAX_PRESENCE_TAGS);
  const more = people.length - shown.length;
  return (
    <span className="win__presence" title={people.map(describe).join("\n")} data-win-action="true">
      {shown.map((person) => (
        <span
          key={person.userId}
          className={person.editing ? "win__presence-tag is-editing" : "win__presence-tag"}
          data-editing={person.editing ? "true" : "false"}
        >
          {person.initials}
        </span>
      ))}
      {more > 0 && <span className="win__presence-tag win__presence-more">+{more}</span>}
    </span>
  );
}
