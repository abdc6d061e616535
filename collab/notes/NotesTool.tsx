// The notes tool of the window drawer: a new note's entry over the record's
// notes, newest first, page by page. The rules live in notesStore.ts.

import { useEffect, useMemo, useSyncExternalStore } from "react";
import type { ToolContext, ToolEntry } from "../windows/tools.ts";
import { longAge } from "./ages.ts";
import { useLastNotes } from "./LastNotesProvider.tsx";
import { createNotesStore, type NotesStore } from "./notesStore.ts";
import { Pager } from "./Pager.tsx";
import { useNow } from "./useNow.ts";
import "./notes.css";

export function NotesTool({ context }: { context: ToolContext }) {
  const { documentId, entity, postFetch } = context;
  const lastNotes = useLastNotes();
  const store = useMemo(
    () =>
      createNotesStore({
        documentId,
        entity,
        postFetch,
        onPosted: (note) => {
          if (documentId !== null) lastNotes?.set(documentId, note);
        },
      }),
    [documentId, entity, postFetch, lastNotes],
  );
  useEffect(() => {
    store.start();
    return () => {
      store.close();
    };
  }, [store]);
  return <NotesList store={store} />;
}

function NotesList({ store }: { store: NotesStore }) {
  const state = useSyncExternalStore(store.subscribe, store.getState);
  const now = useNow();
  const blank = state.text.trim() === "";
  return (
    <div className="notes-tool">
      <form
        className="notes-tool__form"
        onSubmit={(event) => {
          event.preventDefault();
          void store.post();
        }}
      >
        <textarea
          className="notes-tool__entry"
          rows={3}
          placeholder="Add a note…"
          value={state.text}
          onChange={(event) => {
            store.setText(event.target.value);
          }}
        />
        <button type="submit" className="os-btn notes-tool__add" disabled={state.posting || blank}>
          {state.posting ? "…" : "Add"}
        </button>
      </form>
      <div className="notes-tool__list">
        {state.loading ? (
          <div className="tool-empty">Loading…</div>
        ) : state.items.length === 0 ? (
          <div className="tool-empty">No notes yet</div>
        ) : (
          state.items.map((note) => (
            <div key={note.id} className="notes-tool__note" data-note-id={note.id}>
              <div className="notes-tool__note-head">
                <span>{note.authorName ?? "—"}</span>
                <span className="notes-tool__age">{longAge(note.createdDate, now)}</span>
              </div>
              <div className="notes-tool__text">{note.text}</div>
            </div>
          ))
        )}
      </div>
      <Pager
        page={state.page}
        pages={state.pages}
        onPage={(page) => {
          void store.load(page);
        }}
      />
    </div>
  );
}

export const notesTool: ToolEntry = {
  key: "notes",
  side: "right",
  render: (context) => <NotesTool context={context} />,
};
