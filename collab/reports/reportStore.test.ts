import { describe, expect, it, vi } from "vitest";
import {
  createReportStore,
  decodeReport,
  saveStateOf,
  SAVE_ERROR,
  type ReportStore,
} from "./reportStore.ts";

const REPORT = {
  title: "Order sheet",
  sections: [],
  can_save: true,
  report_export_name: "Order sheet SO-1",
};
const DOC = { _id: "r1", report_name: "order_sheet", document_id: "o1", a: true };

function setUp(save: (body: unknown) => Promise<unknown> = (body) => Promise.resolve(body)) {
  const log = vi.fn();
  const postFetch = vi.fn((path: string, body?: unknown) =>
    path === "api/reportFetch" ? Promise.resolve({ report: REPORT, reportDoc: DOC }) : save(body),
  );
  const store = createReportStore({ postFetch, log });
  return { store, postFetch, log };
}

const stateOf = (store: ReportStore) => saveStateOf(store.getState());

describe("decodeReport", () => {
  it.each([
    [{}, { pagePadding: 64, showFooter: true, canSave: false, exportName: "report" }],
    [
      { title: "T", page_padding: 40, show_footer: false },
      { pagePadding: 40, showFooter: false, exportName: "T" },
    ],
    [
      { show_footer: "no", page_padding: "x" },
      { pagePadding: 64, showFooter: true },
    ],
  ])("reads %o with its defaults", (raw, expected) => {
    expect(decodeReport(raw)).toMatchObject(expected);
  });

  it("answers null without a report", () => {
    expect(decodeReport(undefined)).toBeNull();
  });
});

describe("report store", () => {
  it("loads the report and a working copy of its document", async () => {
    const { store, postFetch } = setUp();
    await store.load("order_sheet", "o1");
    expect(postFetch).toHaveBeenCalledWith("api/reportFetch", {
      report_name: "order_sheet",
      document_id: "o1",
    });
    const state = store.getState();
    expect(state).toMatchObject({ loading: false, saved: DOC, local: DOC });
    expect(state.local).not.toBe(state.saved);
  });

  it("is saved again after ticking a stored field twice, and after ticking an absent one back", async () => {
    const { store } = setUp();
    await store.load("order_sheet", "o1");
    store.tick("a");
    expect(store.getState().local).toMatchObject({ a: false });
    expect(stateOf(store)).toBe("unsaved");
    store.tick("a");
    expect(stateOf(store)).toBe("saved");
    store.tick("b");
    expect(store.getState().local).toMatchObject({ b: true });
    expect(stateOf(store)).toBe("unsaved");
  });

  it("saves the working copy and takes the stored copy back", async () => {
    const { store, postFetch } = setUp((body) =>
      Promise.resolve({
        reportDoc: { ...(body as { reportDoc: object }).reportDoc, updated_by: "me" },
      }),
    );
    await store.load("order_sheet", "o1");
    store.tick("b");
    const saving = store.save();
    expect(stateOf(store)).toBe("saving");
    await saving;
    expect(postFetch).toHaveBeenLastCalledWith("api/reportSave", {
      reportDoc: { ...DOC, b: true },
    });
    expect(store.getState().saved).toEqual({ ...DOC, b: true, updated_by: "me" });
    expect(stateOf(store)).toBe("saved");
  });

  it("keeps both copies and logs when a save fails", async () => {
    const { store, log } = setUp(() => Promise.reject(new Error("down")));
    await store.load("order_sheet", "o1");
    store.tick("b");
    await store.save();
    expect(log).toHaveBeenCalledWith(SAVE_ERROR, expect.any(Error));
    expect(stateOf(store)).toBe("unsaved");
    expect(store.getState().saved).toEqual(DOC);
  });

  it("ignores ticks when the report cannot be saved", async () => {
    const { store, postFetch } = setUp();
    postFetch.mockResolvedValueOnce({ report: { ...REPORT, can_save: false }, reportDoc: DOC });
    await store.load("order_sheet", "o1");
    store.tick("b");
    expect(store.getState().local).toEqual(DOC);
  });

  it("keeps only the answer of the latest load", async () => {
    let answerFirst: (value: unknown) => void = () => undefined;
    const postFetch = vi
      .fn()
      .mockReturnValueOnce(new Promise((resolve) => (answerFirst = resolve)))
      .mockResolvedValueOnce({ report: { title: "Second" }, reportDoc: null });
    const store = createReportStore({ postFetch });
    const first = store.load("a", null);
    await store.load("b", null);
    answerFirst({ report: { title: "First" } });
    await first;
    expect(store.getState().report?.title).toBe("Second");
  });
});
