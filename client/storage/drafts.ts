// The drafts of unsaved edits in the host's data folder, reached through the
// three draft commands. Each storage is bound to one owner (environment,
// server address and user id): the host keeps every owner's drafts apart.

import { invoke as hostInvoke } from "../host/index.ts";

export interface DraftOwner {
  environment: string;
  server: string;
  user: string;
}

/** The draft storage the records subsystem writes through (same shape). */
export interface HostDraftStorage {
  write: (id: string, text: string) => Promise<unknown>;
  list: () => Promise<{ id: string; text: string }[]>;
  remove: (id: string) => Promise<unknown>;
}

export function hostDraftStorage(
  owner: DraftOwner,
  invoke: typeof hostInvoke = hostInvoke,
): HostDraftStorage {
  return {
    write: (id, text) => invoke("drafts_write", { owner, id, text }),
    list: () => invoke("drafts_list", { owner }),
    remove: (id) => invoke("drafts_remove", { owner, id }),
  };
}
