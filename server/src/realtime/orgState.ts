import type { RecordStore } from "../db/records";
import type { Realtime } from "./realtime";

/** A lock on a document: who holds it. */
export interface LockEntry {
  user_id: string;
  user_full_name: string;
}

/**
 * Organisation-wide state every client keeps a copy of: the flag count, the
 * flagged documents and the locked documents. Each change is pushed to every
 * client as `emitAllUpdate`; a socket that joins its room gets the current
 * flag count and locks at once, so it never waits for the next change.
 */
/** What a toggle did: took or released the lock, or was refused because another user holds it. */
export type ToggleOutcome =
  { kind: "taken" } | { kind: "released" } | { kind: "refused"; holder: LockEntry };

export class OrgState {
  private locked: Record<string, LockEntry> = {};
  /**
   * The sign-in (token digest) that took each lock; absent for locks set
   * without one (the demo's locks at start), which only their holder's
   * toggle releases.
   */
  private takenBy = new Map<string, string>();

  constructor(
    private readonly records: RecordStore,
    private readonly realtime: Realtime,
  ) {
    realtime.onJoin((send) => {
      send("emitAllUpdate", { updateName: "flagCount", updateDoc: this.flagCount() });
      send("emitAllUpdate", { updateName: "lockedDocs", updateDoc: this.lockedDocs() });
    });
  }

  /** Number of saved records flagged and not removed. */
  flagCount(): number {
    return this.records.countFlagged();
  }

  lockedDocs(): Record<string, LockEntry> {
    return { ...this.locked };
  }

  /**
   * Sets (or with null clears) the lock of `documentId` and pushes the whole
   * map. A lock set here belongs to no sign-in unless `toggleLock` recorded one.
   */
  setLock(documentId: string, entry: LockEntry | null): void {
    const had = Object.hasOwn(this.locked, documentId);
    if (entry === null) {
      if (!had) return;
      delete this.locked[documentId];
      this.takenBy.delete(documentId);
    } else {
      this.locked[documentId] = entry;
    }
    this.pushLocks();
  }

  /** Sends the whole lock map to every socket, the changer's own included. */
  private pushLocks(): void {
    this.realtime.emitToAll("emitAllUpdate", {
      updateName: "lockedDocs",
      updateDoc: this.lockedDocs(),
    });
  }

  /**
   * `api/toggleLock`: with no lock, the sign-in `tokenHash` of `user` takes
   * it; a lock of the same user (from any sign-in) is released; a lock of
   * another user is left as it is and reported. Pushes the map on a change.
   */
  toggleLock(
    documentId: string,
    user: { id: string; name: string },
    tokenHash: string,
  ): ToggleOutcome {
    const held = this.locked[documentId];
    if (held === undefined) {
      this.takenBy.set(documentId, tokenHash);
      this.setLock(documentId, { user_id: user.id, user_full_name: user.name });
      return { kind: "taken" };
    }
    if (held.user_id !== user.id) return { kind: "refused", holder: held };
    this.setLock(documentId, null);
    return { kind: "released" };
  }

  /**
   * `api/closeLock`: releases the lock of `documentId` only when the sign-in
   * `tokenHash` took it, so a pane closing in one client never releases the
   * lock another client of the same user works under.
   */
  closeLock(documentId: string, tokenHash: string): void {
    if (this.takenBy.get(documentId) === tokenHash) this.setLock(documentId, null);
  }

  /** Releases every lock the sign-in `tokenHash` took (it signed out), with one push. */
  releaseSession(tokenHash: string): void {
    const ids = [...this.takenBy].filter(([, by]) => by === tokenHash).map(([id]) => id);
    if (ids.length === 0) return;
    for (const id of ids) {
      delete this.locked[id];
      this.takenBy.delete(id);
    }
    this.pushLocks();
  }

  /**
   * Tells every client about a saved record whose flag changed: the flagged
   * set change (id to true or false) and the new flag count.
   */
  flagChanged(documentId: string, flagged: boolean): void {
    this.realtime.emitToAll("emitAllUpdate", {
      updateName: "flaggedDocs",
      updateDoc: { [documentId]: flagged },
    });
    this.realtime.emitToAll("emitAllUpdate", {
      updateName: "flagCount",
      updateDoc: this.flagCount(),
    });
  }
}
