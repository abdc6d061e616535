import { describe, expect, it } from "vitest";
import {
  createPlacementStore,
  type FloatWindow,
  type PlacementState,
} from "../../records/index.ts";
import { lockToRelease, recordsLeft, type ClosingPane } from "./lockRelease.ts";

function float(id: string, kind: string, fields: Partial<FloatWindow> = {}): FloatWindow {
  return {
    id,
    title: "",
    kind,
    payload: { _id: id },
    minimized: false,
    zIndex: 1,
    titleClass: null,
    readonly: false,
    initialPos: null,
    ...fields,
  };
}

function placement(fields: Partial<PlacementState>): PlacementState {
  return { dockLeft: null, dockRight: null, floats: [], dockCapacity: 2, ...fields };
}

const order7 = { entity: "order", documentId: "7" };

describe("lockToRelease", () => {
  it.each<[string, PlacementState, ClosingPane, string | null]>([
    ["the only pane, docked", placement({ dockLeft: order7 }), { at: "dock", side: "left" }, "7"],
    [
      "the only pane, floating",
      placement({ floats: [float("7", "order")] }),
      { at: "float", id: "7" },
      "7",
    ],
    [
      "one of two docked panes of the record",
      placement({ dockLeft: order7, dockRight: order7 }),
      { at: "dock", side: "right" },
      null,
    ],
    [
      "a docked pane while a floating window shows the record",
      placement({ dockLeft: order7, floats: [float("7", "order")] }),
      { at: "dock", side: "left" },
      null,
    ],
    [
      "a docked pane while a minimised window shows the record",
      placement({ dockRight: order7, floats: [float("7", "order", { minimized: true })] }),
      { at: "dock", side: "right" },
      null,
    ],
    [
      "a minimised window, the record's last",
      placement({ floats: [float("7", "order", { minimized: true })] }),
      { at: "float", id: "7" },
      "7",
    ],
    [
      "a pane while another record's pane stays",
      placement({ dockLeft: order7, dockRight: { entity: "order", documentId: "8" } }),
      { at: "dock", side: "left" },
      "7",
    ],
    [
      "a report window",
      placement({ floats: [float("r1", "report", { payload: { documentId: "7" } })] }),
      { at: "float", id: "r1" },
      null,
    ],
    [
      "a snapshot window of the record",
      placement({ floats: [float("s1", "snapshot", { payload: { _id: "7", entity: "order" } })] }),
      { at: "float", id: "s1" },
      null,
    ],
    [
      "the last live pane beside a snapshot window of the record",
      placement({
        dockLeft: order7,
        floats: [float("s1", "snapshot", { payload: { _id: "7", entity: "order" } })],
      }),
      { at: "dock", side: "left" },
      "7",
    ],
    ["an empty dock", placement({}), { at: "dock", side: "left" }, null],
  ])("%s", (_, state, closing, released) => {
    expect(lockToRelease(state, closing)).toBe(released);
  });

  it("treats a move between a dock and a floating window as no close", () => {
    const store = createPlacementStore();
    store.actions.setDockCapacity(1);
    store.actions.cascadeOpen("order", 7);
    const docked = store.getSnapshot();
    expect(docked.dockLeft?.documentId).toBe("7");

    store.actions.dockToFloat("left", true, null);
    const floating = store.getSnapshot();
    expect(floating.floats.map((win) => [win.id, win.minimized])).toEqual([["7", true]]);
    expect(recordsLeft(docked, floating)).toEqual([]);

    store.actions.restoreFloat("7");
    store.actions.clipToDock("7", "left");
    expect(recordsLeft(floating, store.getSnapshot())).toEqual([]);
    expect(lockToRelease(store.getSnapshot(), { at: "dock", side: "left" })).toBe("7");
    store.dispose();
  });
});
