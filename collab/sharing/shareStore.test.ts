import { describe, expect, it, vi } from "vitest";
import { canSend, createShareStore } from "./shareStore.ts";
import { readLinkDocs } from "./links.ts";

const LINK = { documentId: "o1", entity: "order", documentTitle: "Order 7" };
const ADA = { _id: "s1", document_title: "Ada Park" };
const SENT = {
  link_docs: [
    {
      _id: "l1",
      link_user: { user_full_name: "Ada Park" },
      created_date: "2026-01-02T10:00:00Z",
      link_seen_date: null,
      created_by: { user_full_name: "Bo" },
    },
  ],
};

function deferred() {
  let resolve: (value: unknown) => void = () => undefined;
  let reject: (error: unknown) => void = () => undefined;
  const promise = new Promise<unknown>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

function storeWith(postFetch: (path: string, body?: unknown) => Promise<unknown>) {
  const log = vi.fn();
  return { store: createShareStore({ link: LINK, postFetch, log }), log };
}

describe("readLinkDocs", () => {
  it.each([
    ["no answer", undefined, null],
    ["no link_docs", {}, null],
    ["an empty list", { link_docs: [] }, []],
    [
      "a recipient known only by staff title, sharer unknown",
      { link_docs: [{ _id: 3, link_user: { document_title: "Cy" }, created_by: null }, { x: 1 }] },
      [{ id: "3", sentTo: "Cy", sentBy: "—", createdDate: null, seenDate: null }],
    ],
    [
      "a recipient with no name at all",
      { link_docs: [{ _id: "l2", link_user: {} }] },
      [{ id: "l2", sentTo: "—", sentBy: "—", createdDate: null, seenDate: null }],
    ],
  ])("reads %s", (_name, answer, rows) => {
    expect(readLinkDocs(answer)).toEqual(rows);
  });
});

describe("createShareStore", () => {
  it("loads the history on start and drops an answer that comes after closing", async () => {
    const answer = deferred();
    const postFetch = vi.fn(() => answer.promise);
    const store = createShareStore({ link: LINK, postFetch });
    store.start();
    expect(postFetch).toHaveBeenCalledWith("api/linkFetch", {
      document_id: "o1",
      options: { link_entity: "order" },
    });
    expect(store.getState().history).toBeNull();
    store.close();
    answer.resolve(SENT);
    await answer.promise;
    expect(store.getState().history).toBeNull();
  });

  it("has an empty history without a record id", () => {
    const postFetch = vi.fn();
    const store = createShareStore({ link: { ...LINK, documentId: null }, postFetch });
    store.start();
    expect(store.getState().history).toEqual([]);
    expect(postFetch).not.toHaveBeenCalled();
  });

  it("sends the picks, message and title once, then clears the form and shows the new history", async () => {
    const answer = deferred();
    const postFetch = vi.fn((path: string) =>
      path === "api/linkEdit" ? answer.promise : Promise.resolve({ link_docs: [] }),
    );
    const store = createShareStore({ link: LINK, postFetch });
    store.start();
    store.setTitle("Order 8");
    store.setPicks([ADA]);
    store.setMessage("look");
    const sending = store.send();
    expect(store.getState().sending).toBe(true);
    expect(canSend(store.getState())).toBe(false);
    void store.send();
    expect(postFetch.mock.calls.filter(([path]) => path === "api/linkEdit")).toEqual([
      [
        "api/linkEdit",
        {
          boxData: {
            link_entity: "order",
            link_document_id: "o1",
            link_message: "look",
            link_users: [ADA],
            title: "Order 8",
          },
        },
      ],
    ]);
    answer.resolve(SENT);
    await sending;
    expect(store.getState()).toMatchObject({ picks: [], message: "", sending: false });
    expect(store.getState().history).toHaveLength(1);
  });

  it("keeps the picks, message and history when the send fails", async () => {
    const { store, log } = storeWith((path) =>
      path === "api/linkEdit" ? Promise.reject(new Error("refused")) : Promise.resolve(SENT),
    );
    store.start();
    await Promise.resolve();
    store.setPicks([ADA]);
    store.setMessage("look");
    await store.send();
    expect(store.getState()).toMatchObject({ picks: [ADA], message: "look", sending: false });
    expect(store.getState().history).toHaveLength(1);
    expect(log).toHaveBeenCalledWith("Share failed:", expect.any(Error));
  });

  it("sends nothing with no pick", async () => {
    const postFetch = vi.fn(() => Promise.resolve({}));
    const store = createShareStore({ link: LINK, postFetch });
    store.setMessage("look");
    await store.send();
    expect(postFetch).not.toHaveBeenCalled();
  });

  it("takes the entity as the title of a record without one", async () => {
    const postFetch = vi.fn(() => Promise.resolve({}));
    const store = createShareStore({ link: { ...LINK, documentTitle: "" }, postFetch });
    store.setPicks([ADA]);
    await store.send();
    expect(postFetch).toHaveBeenCalledWith("api/linkEdit", {
      boxData: expect.objectContaining({ title: "order" }) as unknown,
    });
  });
});
