import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createClientStorage, memoryStore } from "../../client/storage/index.ts";
import { createPlacementStore, type PlacementDeps } from "./placementStore.ts";
import { LIVE_SNAPSHOT_ERROR, STORED_SNAPSHOT_ERROR } from "./snapshots.ts";

/** A store over in-memory storage. */
function setup(stored: Record<string, string> = {}, deps: Partial<PlacementDeps> = {}) {
  const backend = memoryStore(stored);
  const log = vi.fn();
  const store = createPlacementStore({
    storage: createClientStorage(() => backend),
    log,
    now: () => 4242,
    ...deps,
  });
  const { actions } = store;
  const state = () => store.getSnapshot();
  const float = (id: string) => state().floats.find((win) => win.id === id);
  const stored_ = () => backend.entries();
  return { store, actions, state, float, log, stored: stored_ };
}

describe("window placement", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  describe("openBox", () => {
    it("opens a floating window with the extra fields and raises it on the next turn", () => {
      const { actions, float } = setup();
      actions.openBox("asset", 7, { extra: { note: "x", document_title: "Pump" } });
      const win = float("7");
      expect(win).toMatchObject({
        title: "Pump",
        kind: "asset",
        minimized: false,
        readonly: false,
        titleClass: null,
      });
      expect(win?.payload).toEqual({ note: "x", document_title: "Pump", _id: 7 });
      const z = win?.zIndex ?? 0;
      vi.advanceTimersByTime(0);
      expect(float("7")?.zIndex).toBeGreaterThan(z);
    });

    it.each([
      ["the extra title", { extra: { document_title: "E", company_name: "C" } }, "E"],
      ["the company name", { extra: { company_name: "C", user_full_name: "U" } }, "C"],
      ["the user's name", { extra: { user_full_name: "U", document_number: "N" } }, "U"],
      ["the extra number", { extra: { document_number: "N" } }, "N"],
      ["the entity", {}, "asset"],
    ])("takes %s as the title", (_name, options, title) => {
      const { actions, float } = setup();
      actions.openBox("asset", "d", options);
      expect(float("d")?.title).toBe(title);
    });

    it("does nothing for a document docked left, and opens it with force", () => {
      const { actions, state } = setup();
      actions.cascadeOpen("asset", "d");
      actions.openBox("asset", "d");
      expect(state().floats).toHaveLength(0);
      actions.openBox("asset", "d", { force: true });
      expect(state().floats).toHaveLength(1);
    });

    it("opens one window for two calls within 500 ms and raises it on a third after 600 ms", () => {
      const { actions, state, float } = setup();
      actions.openBox("asset", "d");
      actions.openBox("asset", "d");
      vi.advanceTimersByTime(0);
      expect(state().floats).toHaveLength(1);
      actions.openWindow({}, { id: "other" });
      vi.advanceTimersByTime(0);
      expect(float("other")?.zIndex).toBeGreaterThan(float("d")?.zIndex ?? 0);
      vi.advanceTimersByTime(600);
      actions.openBox("asset", "d");
      vi.advanceTimersByTime(0);
      expect(state().floats).toHaveLength(2);
      expect(float("d")?.zIndex).toBeGreaterThan(float("other")?.zIndex ?? 0);
    });

    it("blocks a repeated open within 500 ms even with force", () => {
      const { actions, state } = setup();
      actions.openBox("asset", "d");
      actions.closeFloat("d");
      actions.openBox("asset", "d", { force: true });
      expect(state().floats).toHaveLength(0);
    });

    it("brings back a minimized window without changing its payload or title", () => {
      const { actions, float } = setup();
      actions.openBox("asset", "d", { extra: { document_title: "Old" } });
      actions.minimizeFloat("d");
      vi.advanceTimersByTime(500);
      actions.openBox("asset", "d", { extra: { document_title: "New" } });
      expect(float("d")).toMatchObject({ minimized: false, title: "Old" });
    });

    it("starts minimized without a raise when asked", () => {
      const { actions, float } = setup();
      actions.openBox("asset", "d", { startMinimized: true });
      const z = float("d")?.zIndex;
      vi.advanceTimersByTime(0);
      expect(float("d")).toMatchObject({ minimized: true, zIndex: z });
    });
  });

  describe("openWindow", () => {
    it.each([
      [{}, {}, { id: "float-4242", kind: "generic", title: "Untitled" }],
      [{ id: "p", kind: "k", name: "N" }, {}, { id: "p", kind: "k", title: "N" }],
      [
        { id: "p", document_title: "D", name: "N" },
        { id: "o", kind: "x", title: "T" },
        { id: "o", kind: "x", title: "T" },
      ],
      [{ document_title: "D", name: "N" }, {}, { title: "D" }],
    ])("with payload %j and options %j opens %j", (payload, options, expected) => {
      const { actions, state } = setup();
      actions.openWindow(payload, options);
      expect(state().floats[0]).toMatchObject(expected);
    });
  });

  describe("cascadeOpen and openFromLeft", () => {
    it.each([
      ["capacity 1 with the left dock free docks left", 1, [], "left"],
      ["capacity 1 with the left dock taken floats", 1, ["left"], "float"],
      ["capacity 2 with the left dock taken docks right", 2, ["left"], "right"],
      ["capacity 2 with both docks taken floats", 2, ["left", "right"], "float"],
      ["capacity 0 floats", 0, [], "float"],
    ])("%s", (_name, capacity, taken, where) => {
      const { actions, state, float } = setup({ os_dock_capacity: String(capacity) });
      for (const side of taken) actions.cascadeOpen("asset", `taken-${side}`);
      actions.cascadeOpen("asset", "d");
      const docked =
        state().dockLeft?.documentId === "d"
          ? "left"
          : state().dockRight?.documentId === "d"
            ? "right"
            : null;
      expect(docked ?? (float("d") ? "float" : "nowhere")).toBe(where);
    });

    it("docks the document by entity and id as text", () => {
      const { actions, state } = setup();
      actions.cascadeOpen("asset", 9);
      expect(state().dockLeft).toEqual({ entity: "asset", documentId: "9" });
    });

    it("brings back a floating window of the document instead of docking it", () => {
      const { actions, state, float } = setup();
      actions.openBox("asset", "d");
      actions.minimizeFloat("d");
      vi.advanceTimersByTime(500);
      actions.cascadeOpen("asset", "d");
      expect(state().dockLeft).toBeNull();
      expect(float("d")?.minimized).toBe(false);
    });

    it("does nothing for a docked document", () => {
      const { actions, state } = setup();
      actions.cascadeOpen("asset", "d");
      const before = state();
      actions.cascadeOpen("asset", "d");
      expect(state()).toBe(before);
    });

    it.each([
      [2, "right"],
      [1, "float"],
    ])("openFromLeft with capacity %i only considers the right dock: %s", (capacity, where) => {
      const { actions, state, float } = setup({ os_dock_capacity: String(capacity) });
      actions.openFromLeft("asset", "d");
      expect(state().dockLeft).toBeNull();
      expect(state().dockRight?.documentId === "d" ? "right" : float("d") ? "float" : null).toBe(
        where,
      );
    });
  });

  describe("moving between docks and floating windows", () => {
    it("moves a docked document into a floating window, named by its entity until its view names it", () => {
      const { actions, state, float } = setup();
      actions.cascadeOpen("asset", "d");
      actions.dockToFloat("left", true, "cls");
      expect(state().dockLeft).toBeNull();
      expect(float("d")).toMatchObject({
        title: "asset",
        kind: "asset",
        minimized: true,
        titleClass: "cls",
        payload: { _id: "d" },
      });
    });

    it("clips a floating window into an occupied dock and floats the occupant at the given position", () => {
      const { actions, state, float } = setup();
      actions.cascadeOpen("asset", "docked");
      actions.openBox("order", "f", { extra: { document_title: "F" } });
      actions.clipToDock("f", "left", { x: 10, y: 20 });
      expect(float("f")).toBeUndefined();
      expect(state().dockLeft).toEqual({ entity: "order", documentId: "f" });
      expect(float("docked")).toMatchObject({
        kind: "asset",
        minimized: false,
        titleClass: null,
        initialPos: { x: 10, y: 20 },
      });
    });

    it("docks a snapshot window's document under the snapshot's entity", () => {
      const { actions, state } = setup();
      actions.openWindow(
        { entity: "asset", data: { _id: 5 } },
        { id: "snapshot-9", kind: "snapshot" },
      );
      actions.clipToDock("snapshot-9", "right");
      expect(state().dockRight).toMatchObject({ entity: "asset", documentId: "5" });
    });

    it("swaps the docks", () => {
      const { actions, state } = setup({ os_dock_capacity: "2" });
      actions.cascadeOpen("asset", "a");
      actions.cascadeOpen("order", "b");
      actions.swapDocks();
      expect(state().dockLeft).toEqual({ entity: "order", documentId: "b" });
      expect(state().dockRight).toEqual({ entity: "asset", documentId: "a" });
    });

    it("lowering the capacity from 2 to 0 floats both docked documents", () => {
      const { actions, state, float, stored } = setup({ os_dock_capacity: "2" });
      actions.cascadeOpen("asset", "a");
      actions.cascadeOpen("asset", "b");
      actions.setDockCapacity(0);
      expect(state()).toMatchObject({ dockLeft: null, dockRight: null, dockCapacity: 0 });
      expect(float("a")).toMatchObject({ minimized: false, payload: { _id: "a" } });
      expect(float("b")?.minimized).toBe(false);
      expect(stored().os_dock_capacity).toBe("0");
    });

    it.each([
      [7, 2],
      [-1, 0],
      [Number.NaN, 0],
      [1.7, 1],
    ])("holds a capacity of %d to %i", (given, held) => {
      const { actions, state } = setup();
      actions.setDockCapacity(given);
      expect(state().dockCapacity).toBe(held);
    });
  });

  describe("floating windows", () => {
    it("focuses, minimizes with a title class, restores, retitles and closes", () => {
      const { actions, float } = setup();
      actions.openWindow({}, { id: "a" });
      actions.openWindow({}, { id: "b" });
      actions.focusFloat("a");
      expect(float("a")?.zIndex).toBeGreaterThan(float("b")?.zIndex ?? 0);
      actions.minimizeFloat("a", "warn");
      expect(float("a")).toMatchObject({ minimized: true, titleClass: "warn" });
      actions.minimizeFloat("a");
      expect(float("a")?.titleClass).toBe("warn");
      actions.restoreFloat("a");
      expect(float("a")?.minimized).toBe(false);
      actions.updateFloatTitle("a", "New");
      actions.updateFloat("a", { payload: { step: 2 } });
      expect(float("a")).toMatchObject({ title: "New", payload: { step: 2 } });
      actions.closeFloat("a");
      expect(float("a")).toBeUndefined();
    });

    it("does nothing for an id that does not exist", () => {
      const { actions, state } = setup();
      actions.openWindow({}, { id: "a" });
      const before = state();
      for (const run of [
        () => {
          actions.focusFloat("x");
        },
        () => {
          actions.closeFloat("x");
        },
        () => {
          actions.minimizeFloat("x");
        },
        () => {
          actions.restoreFloat("x");
        },
        () => {
          actions.updateFloatTitle("x", "t");
        },
        () => {
          actions.updateFloat("x", {});
        },
        () => {
          actions.clipToDock("x", "left");
        },
        () => {
          actions.dockToFloat("left");
        },
        () => {
          actions.closeDock("right");
        },
      ]) {
        run();
      }
      expect(state()).toBe(before);
    });

    it("counts docked and visible floating documents as open", () => {
      const { actions } = setup();
      actions.cascadeOpen("asset", "docked");
      actions.openWindow({}, { id: "shown" });
      actions.openWindow({}, { id: "hidden", startMinimized: true });
      expect(["docked", "shown", "hidden", "other"].map((id) => actions.isOpen(id))).toEqual([
        true,
        true,
        false,
        false,
      ]);
    });

    it("spawns near the last pointer press", () => {
      const { actions } = setup();
      expect(actions.getSpawnPoint()).toEqual({ x: 80, y: 120 });
      actions.notePointer(300, 40);
      expect(actions.getSpawnPoint()).toEqual({ x: 300, y: 40 });
    });

    it("opens a report once per name and document", () => {
      const { actions, state } = setup();
      actions.openReport("invoice", 3, "");
      actions.openReport("invoice", 3, "Invoice");
      actions.openReport("summary", null, "Summary");
      expect(
        state().floats.map(({ id, title, kind, readonly, payload }) => ({
          id,
          title,
          kind,
          readonly,
          payload,
        })),
      ).toEqual([
        {
          id: "report-invoice-3",
          title: "invoice",
          kind: "report",
          readonly: true,
          payload: { reportName: "invoice", documentId: 3 },
        },
        {
          id: "report-summary-",
          title: "Summary",
          kind: "report",
          readonly: true,
          payload: { reportName: "summary", documentId: null },
        },
      ]);
    });
  });

  describe("snapshots", () => {
    const answer = {
      data: { _id: 5, document_title: "Pump" },
      diff: { a: "changed" },
      box_config: { workspaceSchema: {} },
      entity: "asset",
      older_id: 11,
      newer_id: 13,
      created_date: "2026-03-01T10:00:00Z",
      created_by: { user_full_name: "Ann" },
    };

    it("opens the live comparison of a document", async () => {
      const postFetch = vi.fn(() => Promise.resolve({ ...answer, entity: undefined }));
      const { actions, float } = setup({}, { postFetch });
      await actions.openLiveSnapshotWindow(5, "asset");
      expect(postFetch).toHaveBeenCalledWith("api/snapshotFetch", {
        document_id: 5,
        entity: "asset",
      });
      expect(float("snapshot-live-5")).toMatchObject({
        title: "NOW :: Pump",
        kind: "snapshot",
        readonly: true,
        payload: {
          entity: "asset",
          snapshotId: "live-5",
          snapshotDate: null,
          createdBy: null,
          olderSnapshotId: "11",
          newerSnapshotId: null,
          array_summaries: {},
          diff: { a: "changed" },
        },
      });
    });

    it("opens a stored snapshot", async () => {
      const postFetch = vi.fn(() => Promise.resolve(answer));
      const { actions, float } = setup({}, { postFetch });
      await actions.openSnapshotWindow(12, "2026-03-01");
      expect(postFetch).toHaveBeenCalledWith("api/snapshotFetch", { snapshot_id: 12 });
      expect(float("snapshot-12")).toMatchObject({
        title: "SNAP :: Pump",
        payload: {
          snapshotId: "12",
          snapshotDate: "2026-03-01T10:00:00Z",
          createdBy: { user_full_name: "Ann" },
          olderSnapshotId: "11",
          newerSnapshotId: "13",
        },
      });
    });

    it.each([
      ["a failed request", () => Promise.reject(new Error("gone"))],
      ["no request function", undefined],
    ])("logs %s and opens nothing", async (_name, postFetch) => {
      const { actions, state, log } = setup({}, { postFetch });
      await actions.openSnapshotWindow(1);
      await actions.openLiveSnapshotWindow(1, "asset");
      expect(state().floats).toHaveLength(0);
      expect(log.mock.calls.map(([prefix]) => prefix as unknown)).toEqual([
        STORED_SNAPSHOT_ERROR,
        LIVE_SNAPSHOT_ERROR,
      ]);
    });
  });

  describe("persistence", () => {
    it("stores the docks and the document windows, but not reports and snapshots", () => {
      const { actions, stored } = setup();
      actions.cascadeOpen("asset", "d");
      actions.openWindow({}, { id: "f", kind: "order", title: "F", titleClass: "c" });
      actions.openReport("r", 1);
      actions.openWindow({}, { id: "snapshot-1", kind: "snapshot" });
      expect(JSON.parse(stored().os_dock_state_v2 ?? "")).toEqual({
        left: { entity: "asset", documentId: "d" },
        right: null,
      });
      expect(JSON.parse(stored().os_float_state_v2 ?? "")).toEqual([
        { id: "f", title: "F", kind: "order", titleClass: "c" },
      ]);
    });

    it("comes back after a restart: docks fetched anew, floating windows minimized in their old order", () => {
      const first = setup({ os_dock_capacity: "2" });
      first.actions.cascadeOpen("asset", "d");
      first.actions.openBox("order", "b", { extra: { document_title: "B" } });
      first.actions.openWindow({}, { id: "a", kind: "order", title: "A" });
      first.actions.openWindow({ entity: "asset" }, { id: "snapshot-1", kind: "snapshot" });
      first.actions.focusFloat("b");

      const second = setup(first.stored());
      expect(second.state().dockLeft).toEqual({ entity: "asset", documentId: "d" });
      expect(second.state().floats).toEqual([
        {
          id: "b",
          title: "B",
          kind: "order",
          payload: { _id: "b" },
          minimized: true,
          zIndex: 1000,
          titleClass: null,
          readonly: false,
          initialPos: null,
        },
        {
          id: "a",
          title: "A",
          kind: "order",
          payload: { _id: "a" },
          minimized: true,
          zIndex: 1001,
          titleClass: null,
          readonly: false,
          initialPos: null,
        },
      ]);
      second.actions.restoreFloat("b");
      expect(second.float("b")?.zIndex).toBe(1002);
    });

    it("keeps each window's place with it, and reads entries stored without one", () => {
      const first = setup();
      first.actions.openWindow({}, { id: "a", kind: "order", title: "A" });
      first.actions.openWindow({}, { id: "b", kind: "order", title: "B" });
      first.actions.updateFloat("a", { initialPos: { x: 40, y: 90, w: 600, h: 400 } });
      expect(JSON.parse(first.stored().os_float_state_v2 ?? "")).toEqual([
        {
          id: "a",
          title: "A",
          kind: "order",
          titleClass: null,
          pos: { x: 40, y: 90, w: 600, h: 400 },
        },
        { id: "b", title: "B", kind: "order", titleClass: null },
      ]);
      first.actions.minimizeFloat("a");
      first.actions.restoreFloat("a");
      expect(first.float("a")?.initialPos).toEqual({ x: 40, y: 90, w: 600, h: 400 });

      const second = setup(first.stored());
      expect(second.float("a")?.initialPos).toEqual({ x: 40, y: 90, w: 600, h: 400 });
      expect(second.float("b")?.initialPos).toBeNull();
    });

    it.each([
      ["a place without a size", { x: 5, y: 70 }, { x: 5, y: 70 }],
      ["a place with half a size", { x: 5, y: 70, w: 500 }, { x: 5, y: 70 }],
      ["a place that is not numbers", { x: "5", y: 70 }, null],
      ["a place with a null number", { x: null, y: 70, w: 10, h: 10 }, null],
      ["a place with a negative size", { x: 5, y: 70, w: -10, h: 10 }, { x: 5, y: 70 }],
      ["no object", 7, null],
    ])("reads %s", (_case, pos, initialPos) => {
      const floats = JSON.stringify([{ id: "a", title: "A", kind: "order", pos }]);
      const { float } = setup({ os_float_state_v2: floats });
      expect(float("a")?.initialPos).toEqual(initialPos);
    });

    it.each([
      ["unparsable text", "{not json", "[1,"],
      [
        "wrong shapes",
        JSON.stringify({ left: { entity: "asset" }, right: "x" }),
        JSON.stringify({ id: "a" }),
      ],
      ["entries without ids", JSON.stringify([]), JSON.stringify([{ title: "x" }, null])],
    ])("ignores %s", (_name, docks, floats) => {
      const { state } = setup({ os_dock_state_v2: docks, os_float_state_v2: floats });
      expect(state()).toMatchObject({ dockLeft: null, dockRight: null, floats: [] });
    });

    it("keeps working when storage refuses every read and write", () => {
      const broken = {
        getItem: () => {
          throw new Error("SecurityError");
        },
        setItem: () => {
          throw new Error("QuotaExceededError");
        },
        removeItem: () => undefined,
      };
      const store = createPlacementStore({ storage: createClientStorage(() => broken) });
      expect(store.getSnapshot().dockCapacity).toBe(1);
      store.actions.setDockCapacity(2);
      store.actions.cascadeOpen("asset", "d");
      expect(store.getSnapshot()).toMatchObject({ dockCapacity: 2, dockLeft: { documentId: "d" } });
    });
  });
});
