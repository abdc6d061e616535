// The share tool of one record: its history of shares, and the form that
// sends a link to the picked staff members with an optional message. One send
// at a time; a sent form is cleared, a failed one keeps its picks and text.
// Answers that come after the tool closed change nothing.

import type { PostFetch } from "../../client/request/request.ts";
import type { LinksCtx } from "../../records/index.ts";
import { readLinkDocs, type SentLink } from "./links.ts";

export type StaffPick = Record<string, unknown>;

export interface ShareState {
  picks: readonly StaffPick[];
  message: string;
  sending: boolean;
  /** The record's shares; null while loading. */
  history: readonly SentLink[] | null;
}

export interface ShareStore {
  getState: () => ShareState;
  subscribe: (listener: () => void) => () => void;
  /** The tool opened: loads the history. */
  start: () => void;
  /** The record was renamed: the next link carries the new title. */
  setTitle: (title: string) => void;
  setPicks: (picks: readonly StaffPick[]) => void;
  setMessage: (message: string) => void;
  /** Does nothing with no pick or while a send is under way. */
  send: () => Promise<void>;
  close: () => void;
}

export interface ShareStoreOptions {
  /** The shared record; its title can change later through `setTitle`. */
  link: LinksCtx;
  postFetch: PostFetch;
  /** Where a failed send is written; the console by default. */
  log?: (prefix: string, error: unknown) => void;
}

/** Whether "Send" can be pressed. */
export function canSend(state: ShareState): boolean {
  return state.picks.length > 0 && !state.sending;
}

export function createShareStore({
  link,
  postFetch,
  log = (prefix, error) => {
    console.error(prefix, error);
  },
}: ShareStoreOptions): ShareStore {
  let state: ShareState = { picks: [], message: "", sending: false, history: null };
  let open = false;
  let title = link.documentTitle;
  const listeners = new Set<() => void>();

  function set(patch: Partial<ShareState>) {
    state = { ...state, ...patch };
    for (const listener of [...listeners]) listener();
  }

  return {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    start() {
      open = true;
      const { documentId, entity } = link;
      if (documentId === null) {
        set({ history: [] });
        return;
      }
      set({ history: null });
      postFetch("api/linkFetch", {
        document_id: documentId,
        options: { link_entity: entity },
      }).then(
        (answer) => {
          if (open) set({ history: readLinkDocs(answer) ?? [] });
        },
        () => {
          if (open) set({ history: [] });
        },
      );
    },
    setTitle(next) {
      title = next;
    },
    setPicks(picks) {
      set({ picks });
    },
    setMessage(message) {
      set({ message });
    },
    async send() {
      const { documentId, entity } = link;
      if (!canSend(state) || documentId === null || entity === null) return;
      const { picks, message } = state;
      set({ sending: true });
      try {
        const answer = await postFetch("api/linkEdit", {
          boxData: {
            link_entity: entity,
            link_document_id: documentId,
            link_message: message,
            link_users: picks,
            title: title === "" ? entity : title,
          },
        });
        if (!open) return;
        const history = readLinkDocs(answer);
        set({ picks: [], message: "", ...(history === null ? {} : { history }) });
      } catch (error) {
        log("Share failed:", error);
      } finally {
        if (open) set({ sending: false });
      }
    },
    close() {
      open = false;
    },
  };
}
