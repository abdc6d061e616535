import { useEffect, useState, useSyncExternalStore } from "react";
import { hostUpdate } from "./hostUpdate.ts";
import { createUpdateStore, type UpdateHost, type UpdateState } from "./updateFlow.ts";

export interface UpdateOffer extends UpdateState {
  /** Runs the download and install of the kept update (nothing without one). */
  start: () => void;
  dismissError: () => void;
}

/**
 * Looks for an update once when the calling view mounts and keeps what it
 * found while the view lives. `start` installs it; the view shows
 * `UpdateProgressOverlay` with the same offer.
 */
export function useUpdateOffer(host: UpdateHost = hostUpdate): UpdateOffer {
  const [store] = useState(() => createUpdateStore(host));
  useEffect(() => {
    void store.check();
  }, [store]);
  const state = useSyncExternalStore(store.subscribe, store.getState);
  return {
    ...state,
    start: () => void store.install(),
    dismissError: store.dismissError,
  };
}

/** The settings overlay's "Update Available" row: present while an update is on offer. */
export function updateRow(offer: UpdateOffer): { installing: boolean; install: () => void } | null {
  return offer.update ? { installing: offer.installing, install: offer.start } : null;
}
