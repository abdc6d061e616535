// Who else has a record open, for the whole session: panes register the
// record they show, and the server is told once per record (the first pane
// opens it, the last one closes it) and whenever the record's workspace turns
// dirty or clean. The server pushes each record's people to every client that
// has it open; the store keeps them per record, minus the signed-in user.
// After a reconnect the server knows nothing of this client, so every open
// record is told again.
//
// No React here: the channel and the signed-in user are injected.

import type { ConnectionStatus } from "../../client/realtime/channel.ts";

export const PRESENCE_OPEN = "presence:open";
export const PRESENCE_DIRTY = "presence:dirty";
export const PRESENCE_CLOSE = "presence:close";
/** The server's push of a record's people. */
export const PRESENCE_PUSH = "emitPresence";

/** One user who has a record open; `editing` while their workspace of it holds unsaved changes. */
export interface PresencePerson {
  userId: string;
  name: string;
  initials: string;
  editing: boolean;
}

/** What the store needs of the realtime channel. */
export interface PresenceChannel {
  status: () => ConnectionStatus;
  subscribe: (listener: () => void) => () => void;
  emit: (event: string, payload: unknown) => boolean;
}

export interface PresenceDeps {
  channel: PresenceChannel;
  /** The signed-in user's id, once known; their own entries are left out. */
  currentUserId: () => string | null;
}

export interface PresenceStore {
  /** Registers one pane of `docId`; answers its removal. */
  register: (docId: string, dirty: boolean) => () => void;
  /** Sets whether the record's workspace holds unsaved changes. */
  setDirty: (docId: string, dirty: boolean) => void;
  /** The other users with `docId` open; the same array until it changes. */
  others: (docId: string) => readonly PresencePerson[];
  subscribe: (listener: () => void) => () => void;
  /** Takes a pushed `emitPresence` payload; malformed ones change nothing. */
  receive: (payload: unknown) => void;
  /** Follows the channel's connects and drops; answers the stop. */
  start: () => () => void;
}

const NOBODY: readonly PresencePerson[] = Object.freeze([]);

/** A pushed presence list as the store keeps it, or null when it is no such thing. */
export function decodePresence(
  payload: unknown,
): { docId: string; people: PresencePerson[] } | null {
  if (typeof payload !== "object" || payload === null) return null;
  const { docId, people } = payload as { docId?: unknown; people?: unknown };
  if (typeof docId !== "string" || !Array.isArray(people)) return null;
  const decoded: PresencePerson[] = [];
  for (const entry of people as unknown[]) {
    if (typeof entry !== "object" || entry === null) continue;
    const { userId, name, initials, editing } = entry as Record<string, unknown>;
    if (typeof userId !== "string" || typeof name !== "string") continue;
    decoded.push({
      userId,
      name,
      initials: typeof initials === "string" ? initials : "",
      editing: editing === true,
    });
  }
  return { docId, people: decoded };
}

interface OpenRecord {
  panes: number;
  dirty: boolean;
  /** Everyone the server last named, the signed-in user included. */
  pushed: readonly PresencePerson[];
  /** `pushed` without the user `self` names, as `others` hands it out. */
  shown: { self: string | null; people: readonly PresencePerson[] } | null;
}

export function createPresenceStore({ channel, currentUserId }: PresenceDeps): PresenceStore {
  const records = new Map<string, OpenRecord>();
  const listeners = new Set<() => void>();
  let connected = false;

  const notify = () => {
    for (const listener of [...listeners]) listener();
  };

  const sendOpen = (docId: string, record: OpenRecord) => {
    channel.emit(PRESENCE_OPEN, { docId, dirty: record.dirty });
  };

  function followStatus() {
    const now = channel.status() === "connected";
    if (now === connected) return;
    connected = now;
    if (connected) {
      for (const [docId, record] of records) sendOpen(docId, record);
      return;
    }
    // The server forgets this client's records with its connection; what it
    // pushed is stale until the opens are answered again.
    let changed = false;
    for (const record of records.values()) {
      if (record.pushed.length === 0) continue;
      record.pushed = NOBODY;
      record.shown = null;
      changed = true;
    }
    if (changed) notify();
  }

  return {
    register(docId, dirty) {
      let record = records.get(docId);
      if (record === undefined) {
        record = { panes: 0, dirty, pushed: NOBODY, shown: null };
        records.set(docId, record);
        sendOpen(docId, record);
      }
      record.panes += 1;
      let registered = true;
      return () => {
        if (!registered) return;
        registered = false;
        const current = records.get(docId);
        if (current === undefined) return;
        current.panes -= 1;
        if (current.panes > 0) return;
        records.delete(docId);
        channel.emit(PRESENCE_CLOSE, { docId });
        if (current.pushed.length > 0) notify();
      };
    },
    setDirty(docId, dirty) {
      const record = records.get(docId);
      if (record === undefined || record.dirty === dirty) return;
      record.dirty = dirty;
      channel.emit(PRESENCE_DIRTY, { docId, dirty });
    },
    others(docId) {
      const record = records.get(docId);
      if (record === undefined) return NOBODY;
      const self = currentUserId();
      if (record.shown === null || record.shown.self !== self) {
        const people = record.pushed.filter((person) => person.userId !== self);
        record.shown = { self, people: people.length === 0 ? NOBODY : people };
      }
      return record.shown.people;
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    receive(payload) {
      const decoded = decodePresence(payload);
      if (decoded === null) return;
      // A push for a record closed meanwhile is late news.
      const record = records.get(decoded.docId);
      if (record === undefined) return;
      record.pushed = decoded.people;
      record.shown = null;
      notify();
    },
    start() {
      connected = false;
      followStatus();
      const unsubscribe = channel.subscribe(followStatus);
      return () => {
        unsubscribe();
        connected = false;
      };
    },
  };
}
