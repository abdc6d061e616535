import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { REFUSED_PATH } from "../../client/decode/fieldPath.ts";
import { deferredPostFetch } from "./testing.ts";
import type { DocRecord } from "./types.ts";
import { createWorkspace, FETCH_ERROR, SAVE_ERROR, type WorkspaceOptions } from "./workspace.ts";

const baseline: DocRecord = { _id: "d1", title: "Pump", amount: 5, lines: [{ n: 1 }] };

describe("workspace", () => {
  let log: ReturnType<typeof vi.fn<(prefix: string, error: unknown) => void>>;

  beforeEach(() => {
    vi.useFakeTimers();
    log = vi.fn();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  function loaded(options: Partial<WorkspaceOptions> = {}) {
    const requests = deferredPostFetch();
    const workspace = createWorkspace({
      entity: "asset",
      documentId: "d1",
      record: { data: structuredClone(baseline) },
      postFetch: requests.postFetch,
      log,
      ...options,
    });
    workspace.start();
    return { workspace, ...requests };
  }

  describe("start", () => {
    it("fetches the record, splits off its box config and takes a baseline copy", async () => {
      const { workspace, calls } = loaded({ record: null });
      expect(workspace.getSnapshot()).toMatchObject({ loading: true, data: null });
      expect(calls[0]).toMatchObject({
        path: "api/crudFetch",
        body: { document_id: "d1", entity: "asset" },
      });
      calls[0]?.resolve({ ...baseline, box_config: { workspaceSchema: {} } });
      await vi.waitFor(() => {
        expect(workspace.getSnapshot().loading).toBe(false);
      });
      const snap = workspace.getSnapshot();
      expect(snap.data).toEqual(baseline);
      expect(snap.boxConfig).toEqual({ workspaceSchema: {} });
      expect(snap.baseline).toEqual(baseline);
      expect(snap.baseline).not.toBe(snap.data);
      expect(snap.hasUnsavedChanges).toBe(false);
    });

    it("fetches nothing when the record was given, even without a box config", () => {
      const { workspace, postFetch } = loaded();
      expect(postFetch).not.toHaveBeenCalled();
      expect(workspace.getSnapshot()).toMatchObject({ loading: false, boxConfig: null });
    });

    it("shows a temp record as unsaved right after loading", async () => {
      const { workspace, calls } = loaded({ record: null });
      calls[0]?.resolve({ ...baseline, temp: true });
      await vi.waitFor(() => {
        expect(workspace.getSnapshot().hasUnsavedChanges).toBe(true);
      });
    });

    it("logs a failed fetch and ends loaded without data", async () => {
      const { workspace, calls } = loaded({ record: null });
      const error = new Error("offline");
      calls[0]?.reject(error);
      await vi.waitFor(() => {
        expect(workspace.getSnapshot().loading).toBe(false);
      });
      expect(workspace.getSnapshot().data).toBeNull();
      expect(log).toHaveBeenCalledWith(FETCH_ERROR, error);
    });

    it.each([
      ["an answer", (c: ReturnType<typeof deferredPostFetch>["calls"]) => c[0]?.resolve(baseline)],
      [
        "a failure",
        (c: ReturnType<typeof deferredPostFetch>["calls"]) => c[0]?.reject(new Error("x")),
      ],
    ])("drops %s that arrives after the window closed", async (_name, answer) => {
      const { workspace, calls } = loaded({ record: null });
      workspace.stop();
      answer(calls);
      await vi.advanceTimersByTimeAsync(0);
      expect(workspace.getSnapshot()).toMatchObject({ loading: true, data: null });
      expect(log).not.toHaveBeenCalled();
    });
  });

  describe("updateField along a refused path", () => {
    it.each(["__proto__", "__proto__.amount", "lines.0.constructor", "title.prototype.x"])(
      "leaves the record as it was for %s, with one log line",
      (path) => {
        const { workspace } = loaded();
        const before = workspace.getSnapshot();
        workspace.updateField(path, { amount: 99 });
        expect(workspace.getSnapshot()).toBe(before);
        expect(workspace.getSnapshot().data).toEqual(baseline);
        expect(Object.getPrototypeOf(workspace.getSnapshot().data)).toBe(Object.prototype);
        expect(log).toHaveBeenCalledTimes(1);
        expect(log).toHaveBeenCalledWith(REFUSED_PATH, path);
      },
    );
  });

  describe("edits against the baseline", () => {
    type Step = (w: ReturnType<typeof loaded>["workspace"]) => void;
    it.each<[string, Step, DocRecord, DocRecord, boolean]>([
      [
        "updateField sets a field as an unsaved edit",
        (w) => {
          w.updateField("amount", 6);
        },
        { amount: 6 },
        { amount: 5 },
        true,
      ],
      [
        "updateField with a dotted name writes into nested objects",
        (w) => {
          w.updateField("address.city", "Austin");
        },
        { address: { city: "Austin" } },
        {},
        true,
      ],
      [
        "a meta__ field is not an unsaved change",
        (w) => {
          w.updateField("meta__tab", 2);
        },
        { meta__tab: 2 },
        {},
        false,
      ],
      [
        "patchData is an unsaved edit",
        (w) => {
          w.patchData({ title: "Valve" });
        },
        { title: "Valve" },
        { title: "Pump" },
        true,
      ],
      [
        "patchData with the baseline's value leaves nothing unsaved",
        (w) => {
          w.patchData({ title: "Pump" });
        },
        { title: "Pump" },
        { title: "Pump" },
        false,
      ],
      [
        "updateData is server truth for its fields",
        (w) => {
          w.updateData({ title: "Valve" });
        },
        { title: "Valve" },
        { title: "Valve" },
        false,
      ],
      [
        "updateData keeps other unsaved edits unsaved",
        (w) => {
          w.updateField("amount", 6);
          w.updateData({ title: "Valve" });
        },
        { title: "Valve", amount: 6 },
        { title: "Valve", amount: 5 },
        true,
      ],
      [
        "updateData over an edited field takes the server's value",
        (w) => {
          w.updateField("amount", 6);
          w.updateData({ amount: 7 });
        },
        { amount: 7 },
        { amount: 7 },
        false,
      ],
      [
        "updateData with resetDirty drops every unsaved edit",
        (w) => {
          w.updateField("amount", 6);
          w.updateData({ title: "Valve" }, { resetDirty: true });
        },
        { title: "Valve", amount: 6 },
        { title: "Valve", amount: 6 },
        false,
      ],
      [
        "prependData puts the value first as an unsaved edit",
        (w) => {
          w.prependData("lines", { n: 0 });
        },
        { lines: [{ n: 0 }, { n: 1 }] },
        { lines: [{ n: 1 }] },
        true,
      ],
      [
        "prependData on a missing field starts a list",
        (w) => {
          w.prependData("notes", "hi");
        },
        { notes: ["hi"] },
        {},
        true,
      ],
    ])("%s", (_name, step, dataFields, baselineFields, unsaved) => {
      const { workspace } = loaded();
      step(workspace);
      const snap = workspace.getSnapshot();
      expect(snap.data).toMatchObject(dataFields);
      expect(snap.baseline).toMatchObject(baselineFields);
      expect(snap.hasUnsavedChanges).toBe(unsaved);
    });

    it("counts resetDirty as a new version", () => {
      const { workspace } = loaded();
      workspace.updateData({}, { resetDirty: true });
      expect(workspace.getSnapshot().version).toBe(1);
    });

    it("changes nothing while no data is loaded", () => {
      const { workspace } = loaded({ record: null });
      workspace.updateField("a", 1);
      workspace.patchData({ a: 1 });
      workspace.updateData({ a: 1 });
      workspace.prependData("a", 1);
      expect(workspace.getSnapshot().data).toBeNull();
    });

    it("lets its handle read the latest edit at once", () => {
      const { workspace } = loaded();
      workspace.updateField("amount", 6);
      expect(workspace.handle.getData()).toMatchObject({ amount: 6 });
      expect(workspace.handle.getInitialData()).toMatchObject({ amount: 5 });
    });
  });

  describe("save", () => {
    it("posts the record without meta__ fields and takes the answer as data and baseline", async () => {
      const { workspace, calls } = loaded();
      workspace.updateField("amount", 6);
      workspace.updateField("meta__tab", 2);
      const saving = workspace.save();
      expect(calls[0]?.path).toBe("api/crudEdit");
      expect(calls[0]?.body).toEqual({ document: { ...baseline, amount: 6 } });
      calls[0]?.resolve({
        document: { ...baseline, amount: 6, rev: 2, box_config: {}, box_ref: "r" },
      });
      await vi.advanceTimersByTimeAsync(800);
      await saving;
      const snap = workspace.getSnapshot();
      expect(snap.data).toEqual({ ...baseline, amount: 6, rev: 2, meta__tab: 2 });
      expect(snap.baseline).toEqual(snap.data);
      expect(snap).toMatchObject({ saving: false, hasUnsavedChanges: false, version: 1 });
    });

    it.each([50, 100, 799])(
      "shows the saving state for 800 ms when the answer takes %i ms",
      async (answerMs) => {
        const { workspace, calls } = loaded();
        workspace.updateField("amount", 6);
        const saving = workspace.save();
        await vi.advanceTimersByTimeAsync(answerMs);
        calls[0]?.resolve({ document: { ...baseline, amount: 6 } });
        await vi.advanceTimersByTimeAsync(799 - answerMs);
        expect(workspace.getSnapshot().saving).toBe(true);
        await vi.advanceTimersByTimeAsync(1);
        await saving;
        expect(workspace.getSnapshot().saving).toBe(false);
      },
    );

    it("ends the saving state with a slow answer, without a further wait", async () => {
      const { workspace, calls } = loaded();
      workspace.updateField("amount", 6);
      const saving = workspace.save();
      await vi.advanceTimersByTimeAsync(1200);
      calls[0]?.resolve({ document: { ...baseline, amount: 6 } });
      await saving;
      expect(workspace.getSnapshot().saving).toBe(false);
    });

    it("sends one request for two quick clicks", async () => {
      const { workspace, calls } = loaded();
      workspace.updateField("amount", 6);
      void workspace.save();
      void workspace.save();
      expect(calls).toHaveLength(1);
      calls[0]?.resolve({ document: { ...baseline, amount: 6 } });
      await vi.advanceTimersByTimeAsync(800);
    });

    it.each([
      ["there are no unsaved changes", {}],
      ["the window is read-only", { readOnly: true }],
    ])("sends nothing when %s", async (_name, options) => {
      const { workspace, postFetch } = loaded(options);
      if ("readOnly" in options) workspace.updateField("amount", 6);
      await workspace.save();
      expect(postFetch).not.toHaveBeenCalled();
    });

    it("keeps the edits and ends at once when the save fails", async () => {
      const { workspace, calls } = loaded();
      workspace.updateField("amount", 6);
      const saving = workspace.save();
      const error = new Error("refused");
      calls[0]?.reject(error);
      await saving;
      expect(log).toHaveBeenCalledWith(SAVE_ERROR, error);
      expect(workspace.getSnapshot()).toMatchObject({
        saving: false,
        hasUnsavedChanges: true,
        version: 0,
      });
    });

    it("keeps data and baseline when the answer has no document", async () => {
      const { workspace, calls } = loaded();
      workspace.updateField("amount", 6);
      const saving = workspace.save();
      calls[0]?.resolve({});
      await vi.advanceTimersByTimeAsync(800);
      await saving;
      expect(workspace.getSnapshot()).toMatchObject({ hasUnsavedChanges: true, version: 1 });
    });

    it("replaces what a patch changed during the save with the saved record", async () => {
      const { workspace, calls } = loaded();
      workspace.updateField("amount", 6);
      const saving = workspace.save();
      workspace.updateData({ title: "Pushed" });
      calls[0]?.resolve({ document: { ...baseline, amount: 6 } });
      await vi.advanceTimersByTimeAsync(800);
      await saving;
      expect(workspace.getSnapshot().data).toEqual({ ...baseline, amount: 6 });
    });
  });
});
