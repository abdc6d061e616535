import { describe, expect, it } from "vitest";
import { createLastNotes } from "./lastNotes.ts";
import type { Note } from "./notes.ts";

const posted: Note = {
  id: "p",
  text: "posted",
  createdDate: null,
  authorName: null,
  authorCode: null,
};

describe("the last notes of the session", () => {
  it("keeps a posted note over a slower fetch that started before it", async () => {
    let answer: (value: unknown) => void = () => undefined;
    const store = createLastNotes({
      postFetch: () =>
        new Promise((resolve) => {
          answer = resolve;
        }),
    });
    const fetching = store.refresh("o1");
    store.set("o1", posted);
    answer({ dialogue_doc: { _id: "old", dialogue_html: "older" } });
    await fetching;
    expect(store.get("o1")).toBe(posted);
  });

  it("keeps what it knew when a fetch fails, and tells its listeners of changes", async () => {
    const store = createLastNotes({ postFetch: () => Promise.reject(new Error("down")) });
    let told = 0;
    store.subscribe(() => (told += 1));
    store.set("o1", posted);
    await store.refresh("o1");
    expect(store.get("o1")).toBe(posted);
    expect(told).toBe(1);
  });
});
