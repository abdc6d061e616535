// The notes tool of one record: its pages of notes and the entry of a new
// note. Posting sends the trimmed text once at a time, then shows page 0 and
// hands the new note to the record's last note.

import type { PostFetch } from "../../client/request/request.ts";
import { readNotePage, type Note } from "./notes.ts";
import { createPagedList, type PagedList, type PagedState } from "./pagedList.ts";

export interface NotesState extends PagedState<Note> {
  text: string;
  posting: boolean;
}

export interface NotesStore {
  getState: () => NotesState;
  subscribe: (listener: () => void) => () => void;
  /** The tool opened (again): loads page 0. */
  start: () => void;
  load: (page: number) => Promise<void>;
  setText: (text: string) => void;
  /** Does nothing while the text is blank or a post is under way. */
  post: () => Promise<void>;
  close: () => void;
}

export interface NotesStoreOptions {
  documentId: string | null;
  entity: string | null;
  postFetch: PostFetch;
  /** The newly posted note, for the record's footer. */
  onPosted: (note: Note) => void;
}

export function createNotesStore(options: NotesStoreOptions): NotesStore {
  const { documentId, entity, postFetch } = options;
  const list: PagedList<Note> = createPagedList({
    fetchPage:
      documentId === null
        ? null
        : async (page) => {
            const answer = await postFetch("api/dialogueFetch", { document_id: documentId, page });
            const read = readNotePage(answer, page);
            return { items: read.notes, page: read.page, pages: read.pages };
          },
  });
  let text = "";
  let posting = false;
  let open = false;
  const isOpen = () => open;
  let state: NotesState = { ...list.getState(), text, posting };
  const listeners = new Set<() => void>();

  function publish() {
    state = { ...list.getState(), text, posting };
    for (const listener of [...listeners]) listener();
  }
  list.subscribe(publish);

  return {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    start() {
      open = true;
      list.start();
    },
    load: list.load,
    setText(next) {
      text = next;
      publish();
    },
    async post() {
      const trimmed = text.trim();
      if (trimmed === "" || posting || documentId === null) return;
      posting = true;
      publish();
      try {
        const answer = await postFetch("api/postDialogue", {
          document_id: documentId,
          dialogue_html: trimmed,
          entity,
        });
        if (!isOpen()) return;
        const read = readNotePage(answer, 0);
        text = "";
        list.show({ items: read.notes, page: 0, pages: read.pages });
        const first = read.notes[0];
        if (first) options.onPosted(first);
      } catch {
        // The request client has shown the failure; the text stays as typed.
      } finally {
        posting = false;
        if (isOpen()) publish();
      }
    },
    close() {
      open = false;
      list.close();
    },
  };
}
