import { describe, expect, it, vi } from "vitest";
import { createNotesStore } from "./notesStore.ts";

/** A request function whose answers the test hands out one by one. */
function pendingRequests() {
  const calls: {
    path: string;
    body: Record<string, unknown>;
    answer: (value: unknown) => void;
    fail: (error: Error) => void;
  }[] = [];
  const postFetch = vi.fn(
    (path: string, body?: unknown) =>
      new Promise<unknown>((resolve, reject) => {
        calls.push({ path, body: body as Record<string, unknown>, answer: resolve, fail: reject });
      }),
  );
  return { calls, postFetch };
}

const note = (id: string, text = `note ${id}`) => ({
  _id: id,
  dialogue_html: text,
  created_date: "2026-01-02T10:00:00Z",
  created_by: { user_full_name: "Demo User", user_code: "DU" },
});

const page = (ids: string[], dialoguePage: number, pages: number) => ({
  dialogue_docs: ids.map((id) => note(id)),
  dialogue_page: dialoguePage,
  dialogue_pages: pages,
});

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

function openStore() {
  const requests = pendingRequests();
  const onPosted = vi.fn();
  const store = createNotesStore({
    documentId: "o1",
    entity: "order",
    postFetch: requests.postFetch,
    onPosted,
  });
  store.start();
  return { store, onPosted, ...requests };
}

describe("the notes store", () => {
  it("loads page 0 when it opens", async () => {
    const { store, calls } = openStore();
    expect(store.getState().loading).toBe(true);
    expect(calls[0]?.path).toBe("api/dialogueFetch");
    expect(calls[0]?.body).toEqual({ document_id: "o1", page: 0 });
    calls[0]?.answer(page(["a", "b"], 0, 3));
    await flush();
    const state = store.getState();
    expect(state.loading).toBe(false);
    expect(state.items.map((n) => n.id)).toEqual(["a", "b"]);
    expect([state.page, state.pages]).toEqual([0, 3]);
  });

  it("shows only the answer to the latest page request", async () => {
    const { store, calls } = openStore();
    calls[0]?.answer(page(["a"], 0, 3));
    await flush();
    void store.load(1);
    void store.load(2);
    calls[2]?.answer(page(["c"], 2, 3));
    await flush();
    calls[1]?.answer(page(["b"], 1, 3));
    await flush();
    expect(store.getState().items.map((n) => n.id)).toEqual(["c"]);
    expect(store.getState().page).toBe(2);
    expect(store.getState().loading).toBe(false);
  });

  it.each([
    ["empty", ""],
    ["only spaces and line breaks", "  \n\t \n "],
  ])("refuses to post a text that is %s", async (_name, text) => {
    const { store, calls } = openStore();
    store.setText(text);
    await store.post();
    expect(calls.map((call) => call.path)).toEqual(["api/dialogueFetch"]);
  });

  it("posts the trimmed text once at a time, then shows page 0 and reports the new note", async () => {
    const { store, calls, onPosted } = openStore();
    calls[0]?.answer(page(["a"], 0, 3));
    await flush();
    void store.load(2);
    calls[1]?.answer(page(["z"], 2, 3));
    await flush();
    store.setText("  line one\nline two  ");
    void store.post();
    void store.post();
    expect(store.getState().posting).toBe(true);
    const posts = calls.filter((call) => call.path === "api/postDialogue");
    expect(posts).toHaveLength(1);
    expect(posts[0]?.body).toEqual({
      document_id: "o1",
      dialogue_html: "line one\nline two",
      entity: "order",
    });
    posts[0]?.answer({
      dialogue_docs: [note("new", "line one\nline two"), note("a")],
      dialogue_pages: 4,
    });
    await flush();
    const state = store.getState();
    expect(state.items.map((n) => n.id)).toEqual(["new", "a"]);
    expect([state.page, state.pages, state.text, state.posting]).toEqual([0, 4, "", false]);
    expect(onPosted).toHaveBeenCalledWith(
      expect.objectContaining({ id: "new", text: "line one\nline two" }),
    );
  });

  it("keeps the text as typed when a post fails", async () => {
    const { store, calls, onPosted } = openStore();
    store.setText("kept");
    void store.post();
    calls[1]?.fail(new Error("refused"));
    await flush();
    expect(store.getState().text).toBe("kept");
    expect(store.getState().posting).toBe(false);
    expect(onPosted).not.toHaveBeenCalled();
  });

  it("drops answers that arrive after it closed", async () => {
    const { store, calls } = openStore();
    store.close();
    calls[0]?.answer(page(["a"], 0, 1));
    await flush();
    expect(store.getState().items).toEqual([]);
  });

  it("asks nothing without a record", () => {
    const { postFetch } = pendingRequests();
    const store = createNotesStore({
      documentId: null,
      entity: null,
      postFetch,
      onPosted: vi.fn(),
    });
    store.start();
    expect(postFetch).not.toHaveBeenCalled();
    expect(store.getState().loading).toBe(false);
  });
});
