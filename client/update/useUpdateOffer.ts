import { useEffect, useState, useSyncExternalStore } from "react";
import { hostUpdate } from "./hostUpdate.ts";
import {
  createUpdateStore,
  installsItself,
  MANAGED_TEXT,
  offersPackage,
  type UpdateHost,
  type UpdateState,
} from "./updateFlow.ts";

export interface UpdateOffer extends UpdateState {
  /** Runs the download and install of the kept update (nothing without one). */
  start: () => void;
  dismissError: () => void;
  savePackage: () => void;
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
    savePackage: () => void store.savePackage(),
  };
}

/** The settings overlay's update row: an install, or what an install the package manager owns says. */
export type UpdateRow =
  | { kind: "install"; installing: boolean; install: () => void }
  | {
      kind: "managed";
      text: string;
      /** Present when the feed offers the system package. */
      save: { saving: boolean; note: string | null; run: () => void } | null;
    };

/** The settings overlay's update row: present while an update is on offer. */
export function updateRow(offer: UpdateOffer): UpdateRow | null {
  const update = offer.update;
  if (!update) return null;
  if (installsItself(update))
    return { kind: "install", installing: offer.installing, install: offer.start };
  return {
    kind: "managed",
    text: MANAGED_TEXT,
    save: offersPackage(update)
      ? { saving: offer.packageSaving, note: offer.packageNote, run: offer.savePackage }
      : null,
  };
}
