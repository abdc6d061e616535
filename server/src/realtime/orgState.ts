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
export class OrgState {
  private locked: Record<string, LockEntry> = {};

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

  /** Sets (or with null clears) the lock of `documentId` and pushes the whole map. */
  setLock(documentId: string, entry: LockEntry | null): void {
    const had = Object.hasOwn(this.locked, documentId);
    if (entry === null) {
      if (!had) return;
      delete this.locked[documentId];
    } else {
      this.locked[documentId] = entry;
    }
    this.realtime.emitToAll("emitAllUpdate", {
      updateName: "lockedDocs",
      updateDoc: this.lockedDocs(),
    });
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
