import { initials } from "../api/notes";
import type { ClientSocket, Realtime } from "./realtime";

/** Client → server: a pane of the record opened (once per record per client). */
export const PRESENCE_OPEN = "presence:open";
/** Client → server: the record's workspace became dirty or clean. */
export const PRESENCE_DIRTY = "presence:dirty";
/** Client → server: the client's last pane of the record closed. */
export const PRESENCE_CLOSE = "presence:close";
/** Server → client: who has a record open, sent to every socket that has it open. */
export const PRESENCE_PUSH = "emitPresence";

/** Longest document id a presence message may name. */
export const MAX_PRESENCE_ID_LENGTH = 64;

/** One user who has a record open; `editing` when one of their open workspaces is dirty. */
export interface PresencePerson {
  userId: string;
  name: string;
  initials: string;
  editing: boolean;
}

interface SocketPresence {
  user: { id: string; name: string };
  /** Open records and whether each one's workspace is dirty, in the order opened. */
  docs: Map<string, boolean>;
}

/**
 * Who has which record open: per socket, the records it reported open and
 * whether each is dirty. A repeated open of the same record by one socket
 * changes only its dirty state, so a client counts once however many panes
 * show the record; several sockets of one user show as one person.
 */
export class PresenceTable {
  private readonly sockets = new Map<string, SocketPresence>();

  /** Records `docId` open on `socketId`; answers whether anything changed. */
  open(
    socketId: string,
    user: { id: string; name: string },
    docId: string,
    dirty: boolean,
  ): boolean {
    let entry = this.sockets.get(socketId);
    if (entry === undefined) {
      entry = { user, docs: new Map() };
      this.sockets.set(socketId, entry);
    }
    if (entry.docs.get(docId) === dirty) return false;
    entry.docs.set(docId, dirty);
    return true;
  }

  /** Sets the dirty state of a record the socket has open; answers whether it changed. */
  setDirty(socketId: string, docId: string, dirty: boolean): boolean {
    const docs = this.sockets.get(socketId)?.docs;
    if (docs === undefined || !docs.has(docId) || docs.get(docId) === dirty) return false;
    docs.set(docId, dirty);
    return true;
  }

  /** Forgets `docId` on `socketId`; answers whether it was open there. */
  close(socketId: string, docId: string): boolean {
    const entry = this.sockets.get(socketId);
    if (entry === undefined || !entry.docs.delete(docId)) return false;
    if (entry.docs.size === 0) this.sockets.delete(socketId);
    return true;
  }

  /** Forgets everything `socketId` had open; answers those records. */
  drop(socketId: string): string[] {
    const entry = this.sockets.get(socketId);
    this.sockets.delete(socketId);
    return entry === undefined ? [] : [...entry.docs.keys()];
  }

  /** The sockets that have `docId` open. */
  socketsOf(docId: string): string[] {
    return [...this.sockets].filter(([, entry]) => entry.docs.has(docId)).map(([id]) => id);
  }

  /** The users who have `docId` open, each once, in the order they first opened it. */
  people(docId: string): PresencePerson[] {
    const byUser = new Map<string, PresencePerson>();
    for (const { user, docs } of this.sockets.values()) {
      const dirty = docs.get(docId);
      if (dirty === undefined) continue;
      const known = byUser.get(user.id);
      if (known !== undefined) {
        known.editing ||= dirty;
        continue;
      }
      byUser.set(user.id, {
        userId: user.id,
        name: user.name,
        initials: initials(user.name),
        editing: dirty,
      });
    }
    return [...byUser.values()];
  }
}

/** A document id as a presence message may carry it, or undefined. */
function docIdOf(payload: unknown): string | undefined {
  if (typeof payload !== "object" || payload === null) return undefined;
  const { docId } = payload as { docId?: unknown };
  return typeof docId === "string" && docId.length > 0 && docId.length <= MAX_PRESENCE_ID_LENGTH
    ? docId
    : undefined;
}

/** The `dirty` flag of a message: false when absent, undefined when not a boolean. */
function dirtyOf(payload: unknown): boolean | undefined {
  const { dirty } = payload as { dirty?: unknown };
  if (dirty === undefined) return false;
  return typeof dirty === "boolean" ? dirty : undefined;
}

/**
 * Follows every socket's presence messages and pushes a record's people to
 * each socket that has it open whenever they change. Messages that are not
 * objects with a short text `docId` (and a boolean `dirty` where one is
 * allowed) are ignored. A socket's presence ends with its connection.
 */
export function attachPresence(realtime: Realtime, table = new PresenceTable()): PresenceTable {
  const push = (docId: string) => {
    realtime.emitToSockets(table.socketsOf(docId), PRESENCE_PUSH, {
      docId,
      people: table.people(docId),
    });
  };

  realtime.onConnect((client: ClientSocket) => {
    client.on(PRESENCE_OPEN, (payload) => {
      const docId = docIdOf(payload);
      const dirty = docId === undefined ? undefined : dirtyOf(payload);
      if (docId === undefined || dirty === undefined) return;
      // A repeated open still answers, so a client that reopens learns who is there.
      table.open(client.id, client.user, docId, dirty);
      push(docId);
    });
    client.on(PRESENCE_DIRTY, (payload) => {
      const docId = docIdOf(payload);
      const { dirty } = (payload ?? {}) as { dirty?: unknown };
      if (docId === undefined || typeof dirty !== "boolean") return;
      if (table.setDirty(client.id, docId, dirty)) push(docId);
    });
    client.on(PRESENCE_CLOSE, (payload) => {
      const docId = docIdOf(payload);
      if (docId !== undefined && table.close(client.id, docId)) push(docId);
    });
    client.onDisconnect(() => {
      for (const docId of table.drop(client.id)) push(docId);
    });
  });
  return table;
}
