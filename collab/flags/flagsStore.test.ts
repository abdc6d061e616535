import { describe, expect, it, vi } from "vitest";
import { createFlagsStore, readFlags } from "./flagsStore.ts";

const FLAG = { _id: "f1", flag_message: "Late", flag_muted_at: null };
const MUTED = { ...FLAG, flag_muted_at: "2026-01-02T10:00:00Z" };

function deferred() {
  let resolve: (value: unknown) => void = () => undefined;
  const promise = new Promise<unknown>((res) => {
    resolve = res;
  });
  return { promise, resolve };
}

function started(answer: Promise<unknown>, documentId: string | null = "o1") {
  const postFetch = vi.fn(() => answer);
  const store = createFlagsStore({ documentId, entity: "order", postFetch });
  store.start();
  return { store, postFetch };
}

describe("readFlags", () => {
  it.each([
    ["no list", undefined, []],
    ["a row without id", [{ flag_message: "x" }], []],
    ["an unmuted flag", [FLAG], [{ id: "f1", message: "Late", muted: false }]],
    ["a muted flag", [MUTED], [{ id: "f1", message: "Late", muted: true }]],
  ])("reads %s", (_name, value, flags) => {
    expect(readFlags(value)).toEqual(flags);
  });
});

describe("createFlagsStore", () => {
  it("loads the record's flags, Loading until then", async () => {
    const answer = deferred();
    const { store, postFetch } = started(answer.promise);
    expect(postFetch).toHaveBeenCalledWith("api/flagFetch", {
      document_id: "o1",
      options: { flag_document_entity: "order" },
    });
    expect(store.getState().flags).toBeNull();
    answer.resolve({ flags: [FLAG] });
    await answer.promise;
    expect(store.getState().flags).toEqual([{ id: "f1", message: "Late", muted: false }]);
  });

  it("changes nothing on a mute until the patch with flag_docs comes", async () => {
    const { store, postFetch } = started(Promise.resolve({ flags: [FLAG] }));
    await Promise.resolve();
    store.toggleMute({ id: "f1", message: "Late", muted: false });
    expect(postFetch).toHaveBeenLastCalledWith("api/flagToggleMute", {
      flag_id: "f1",
      flag_document_entity: "order",
      flag_document_id: "o1",
    });
    expect(store.getState().flags?.[0]?.muted).toBe(false);
    store.applyPatch("o1", { flag_docs: [MUTED] });
    expect(store.getState().flags?.[0]?.muted).toBe(true);
  });

  it.each([
    ["another record", "o2", { flag_docs: [MUTED] }],
    ["a patch without flag_docs", "o1", { document_title: "x" }],
    ["a patch that is no object", "o1", null],
  ])("ignores %s", async (_name, docId, patch) => {
    const { store } = started(Promise.resolve({ flags: [FLAG] }));
    await Promise.resolve();
    store.applyPatch(docId, patch);
    expect(store.getState().flags?.[0]?.muted).toBe(false);
  });

  it("compares ids as text", () => {
    const { store } = started(new Promise(() => undefined), "7");
    store.applyPatch(7, { flag_docs: [MUTED] });
    expect(store.getState().flags).toHaveLength(1);
  });

  it("keeps a pushed list over a load answer that comes later", async () => {
    const answer = deferred();
    const { store } = started(answer.promise);
    store.applyPatch("o1", { flag_docs: [MUTED] });
    answer.resolve({ flags: [FLAG] });
    await answer.promise;
    expect(store.getState().flags?.[0]?.muted).toBe(true);
  });

  it("shows an empty list when the load fails", async () => {
    const failed = Promise.reject(new Error("down"));
    const { store } = started(failed);
    await failed.catch(() => undefined);
    expect(store.getState().flags).toEqual([]);
  });
});
