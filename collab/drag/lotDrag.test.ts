import { describe, expect, it, vi } from "vitest";
import { compileDropRules, type WorkspaceHandle } from "../../records/index.ts";
import { createDropTargetRegistry } from "./dropTargets.ts";
import {
  createLotDrag,
  ghostLines,
  type DragEventHandlers,
  type DragSurface,
  type LotDragStart,
} from "./lotDrag.ts";
import { fakeElement, fakeZIndex, type FakeElement } from "./testing.ts";

const RULES = compileDropRules({
  order: { order_lines: { order: { drop_transfer_key: "order_lines" } } },
  location: {
    location_lots: {
      order: {
        drop_target_key: "order_lines",
        drop_target_defaults: { line_lot_code: "$lot_code", line_source: "$source._id" },
      },
    },
  },
});

const TABS_BOX = {
  workspaceSchema: { sections: [{ section_type: "section_tabs", section_key: "order_tab" }] },
};

/** A workspace that keeps its data and baseline apart, as the store does. */
function fakeWorkspace(data: Record<string, unknown>) {
  const state = { data: { ...data }, baseline: { ...data } };
  const handle: WorkspaceHandle = {
    entity: "order",
    getData: () => state.data,
    getBoxConfig: () => TABS_BOX,
    getInitialData: () => state.baseline,
    updateData: (partial) => {
      state.data = { ...state.data, ...partial };
      state.baseline = { ...state.baseline, ...partial };
    },
    mergeServerPatch: () => undefined,
    patchData: (patch) => {
      state.data = { ...state.data, ...patch };
    },
    prependData: (key, value) => {
      const list = Array.isArray(state.data[key]) ? (state.data[key] as unknown[]) : [];
      state.data = { ...state.data, [key]: [value, ...list] };
    },
  };
  const unsaved = () => JSON.stringify(state.data) !== JSON.stringify(state.baseline);
  return { handle, state, unsaved };
}

/** A page with three document windows stacked over (50, 50): the source under two orders. */
function setup(postFetch = vi.fn((): Promise<unknown> => Promise.resolve({}))) {
  const registry = createDropTargetRegistry(fakeZIndex);
  const elements: Record<string, FakeElement> = {
    source: fakeElement(0, 0, 100, 100, 1),
    lower: fakeElement(20, 20, 120, 120, 2),
    upper: fakeElement(40, 40, 140, 140, 3),
    other: fakeElement(300, 0, 400, 100, 1),
  };
  for (const [id, element] of Object.entries(elements)) registry.register(id, element);
  registry.setWinMeta("source", "ord-1", "order");
  registry.setWinMeta("lower", "ord-2", "order");
  registry.setWinMeta("upper", "ord-3", "order");
  registry.setWinMeta("other", "loc-1", "location");
  const workspaces = {
    // The source's own workspace is open too: only the source check keeps a drop off it.
    "ord-1": fakeWorkspace({ _id: "ord-1", order_lines: [{ _id: "l1" }] }),
    "ord-2": fakeWorkspace({ _id: "ord-2", order_lines: [{ _id: "l9" }] }),
    "ord-3": fakeWorkspace({ _id: "ord-3", order_tab: "details", order_lines: [] }),
  };

  const frames: (() => void)[] = [];
  let handlers: DragEventHandlers | null = null;
  const surface = {
    showGhost: vi.fn(),
    moveGhost: vi.fn(),
    removeGhost: vi.fn(),
    setDragging: vi.fn(),
    listen: vi.fn((given: DragEventHandlers) => {
      handlers = given;
      return () => {
        handlers = null;
      };
    }),
    nextFrame: (callback: () => void) => {
      frames.push(callback);
      return () => frames.splice(frames.indexOf(callback), 1);
    },
  } satisfies DragSurface;
  const drag = createLotDrag({
    targets: registry,
    dropRules: () => RULES,
    workspaceOf: (id) =>
      (workspaces as Partial<Record<string, { handle: WorkspaceHandle }>>)[id]?.handle,
    postFetch,
    surface,
    newTempId: () => "tmp",
  });
  const fire = (): DragEventHandlers => {
    if (handlers === null) throw new Error("the drag is not listening");
    return handlers;
  };
  const flush = () => {
    for (const frame of frames.splice(0)) frame();
  };
  const hovered = () =>
    Object.keys(elements).filter(
      (id) => elements[id]?.attributes.get("data-drop-hover") === "true",
    );
  return { drag, surface, fire, flush, frames, hovered, workspaces, postFetch };
}

const LINE: LotDragStart = {
  lotRow: { _id: "l1", line_item_id: "item-4", line_quantity: 2 },
  originDoc: { _id: "ord-1" },
  sourceEntity: "order",
  sourceField: "order_lines",
  sourceDocumentId: "ord-1",
};

describe("ghostLines", () => {
  it.each<[string, Partial<LotDragStart>, string, string]>([
    ["given lines", { ghostLine1: "Line", ghostLine2: "two" }, "Line", "two"],
    [
      "the item's memo and units",
      { lotRow: { lot_item: { item_memo: "Valve", entity: "item" }, lot_available_units: 0 } },
      "Valve",
      "available: 0",
    ],
    [
      "the item's entity in capitals",
      { lotRow: { lot_item: { entity: "item" } } },
      "ITEM",
      "available: —",
    ],
    ["the defaults", { lotRow: {} }, "ITEM", "available: —"],
    [
      "empty given lines as absent",
      { lotRow: { lot_item: "x" }, ghostLine1: "" },
      "ITEM",
      "available: —",
    ],
    ["units given as text", { lotRow: { lot_available_units: "12" } }, "ITEM", "available: 12"],
  ])("shows %s", (_case, start, line1, line2) => {
    expect(ghostLines({ lotRow: {}, ...start })).toEqual({ line1, line2 });
  });
});

describe("createLotDrag", () => {
  it("shows the ghost and the dragging state, and ignores a second start", () => {
    const { drag, surface } = setup();
    const changes = vi.fn();
    drag.subscribe(changes);
    drag.startDrag(LINE);
    drag.startDrag({ ...LINE, ghostLine1: "second" });
    expect(drag.isDragging()).toBe(true);
    expect(surface.showGhost).toHaveBeenCalledTimes(1);
    expect(surface.setDragging).toHaveBeenCalledWith(true);
    expect(changes).toHaveBeenCalledTimes(1);
  });

  it("applies moves once per frame with the latest point", () => {
    const { drag, surface, fire, flush, frames } = setup();
    drag.startDrag(LINE);
    fire().move(1, 1);
    fire().move(2, 2);
    fire().move(3, 3);
    expect(frames).toHaveLength(1);
    expect(surface.moveGhost).not.toHaveBeenCalled();
    flush();
    expect(surface.moveGhost.mock.calls).toEqual([[3, 3]]);
  });

  it("marks only the topmost of stacked windows", () => {
    const { drag, fire, flush, hovered } = setup();
    drag.startDrag(LINE);
    fire().move(50, 50);
    flush();
    expect(hovered()).toEqual(["upper"]);
    fire().move(30, 30);
    flush();
    expect(hovered()).toEqual(["lower"]);
  });

  it.each([
    ["its own document", 10, 10],
    ["a window without a rule", 350, 50],
    ["empty space", 250, 250],
  ])("marks nothing over %s", (_case, x, y) => {
    const { drag, fire, flush, hovered } = setup();
    drag.startDrag(LINE);
    fire().move(50, 50);
    flush();
    fire().move(x, y);
    flush();
    expect(hovered()).toEqual([]);
  });

  it("switches the target to the receiving list's tab without making it unsaved", () => {
    const { drag, fire, flush, workspaces } = setup();
    drag.startDrag(LINE);
    fire().move(50, 50);
    flush();
    expect(workspaces["ord-3"].state.data.order_tab).toBe("order_lines");
    expect(workspaces["ord-3"].unsaved()).toBe(false);
  });

  it("drops a transferred copy in front of the list and makes the target unsaved", () => {
    const { drag, fire, flush, workspaces, hovered, surface } = setup();
    drag.startDrag(LINE);
    fire().move(30, 30);
    flush();
    fire().up(30, 30);
    expect(workspaces["ord-2"].state.data.order_lines).toEqual([
      { line_item_id: "item-4", line_quantity: 2, _tempId: "tmp", temp: true },
      { _id: "l9" },
    ]);
    expect(workspaces["ord-2"].unsaved()).toBe(true);
    expect(drag.isDragging()).toBe(false);
    expect(hovered()).toEqual([]);
    expect(surface.removeGhost).toHaveBeenCalled();
    expect(surface.setDragging).toHaveBeenLastCalledWith(false);
  });

  it("builds the row of a target rule from the row and its source", () => {
    const { drag, fire, workspaces } = setup();
    drag.startDrag({
      lotRow: { _id: "lot-1", lot_code: "A-1" },
      originDoc: { _id: "loc-1" },
      sourceEntity: "location",
      sourceField: "location_lots",
      sourceDocumentId: "loc-1",
    });
    fire().up(50, 50);
    expect(workspaces["ord-3"].state.data.order_lines).toEqual([
      { line_lot_code: "A-1", line_source: "loc-1", _tempId: "tmp", temp: true },
    ]);
  });

  it.each<[string, (fire: DragEventHandlers) => void]>([
    [
      "Escape",
      (fire) => {
        fire.keyDown("Escape");
      },
    ],
    [
      "a lost focus",
      (fire) => {
        fire.blur();
      },
    ],
    [
      "a hidden page",
      (fire) => {
        fire.visibilityChange(true);
      },
    ],
  ])("ends on %s and drops nothing", (_case, stop) => {
    const { drag, fire, flush, frames, hovered, workspaces, surface } = setup();
    drag.startDrag(LINE);
    fire().move(50, 50);
    flush();
    fire().move(30, 30);
    stop(fire());
    expect(drag.isDragging()).toBe(false);
    expect(frames).toEqual([]);
    expect(hovered()).toEqual([]);
    expect(surface.removeGhost).toHaveBeenCalled();
    expect(() => fire()).toThrow();
    expect(workspaces["ord-2"].unsaved()).toBe(false);
    expect(workspaces["ord-3"].unsaved()).toBe(false);
  });

  it("keeps running on other keys and a shown page", () => {
    const { drag, fire } = setup();
    drag.startDrag(LINE);
    fire().keyDown("a");
    fire().visibilityChange(false);
    expect(drag.isDragging()).toBe(true);
  });

  it.each([
    ["empty space", 250, 250],
    ["its own document", 10, 10],
  ])("drops nothing on %s and ends", (_case, x, y) => {
    const { drag, fire, workspaces } = setup();
    drag.startDrag(LINE);
    fire().up(x, y);
    expect(drag.isDragging()).toBe(false);
    expect(Object.values(workspaces).map((w) => w.unsaved())).toEqual([false, false, false]);
  });

  it("moves a dragged file onto the target and ends when the move is answered", async () => {
    let answer: (value: unknown) => void = () => undefined;
    const postFetch = vi.fn(
      () =>
        new Promise<unknown>((resolve) => {
          answer = resolve;
        }),
    );
    const { drag, fire } = setup(postFetch);
    drag.startDrag({ ...LINE, lotRow: { _id: "file-7" }, dragType: "file" });
    fire().up(350, 50);
    expect(postFetch).toHaveBeenCalledWith("api/fileMove", {
      file_id: "file-7",
      target_document_id: "loc-1",
      target_entity: "location",
    });
    expect(drag.isDragging()).toBe(true);
    answer({});
    await vi.waitFor(() => {
      expect(drag.isDragging()).toBe(false);
    });
  });

  it("ends a file drag whose move fails", async () => {
    const { drag, fire } = setup(vi.fn(() => Promise.reject(new Error("500"))));
    drag.startDrag({ ...LINE, lotRow: { _id: "file-7" }, dragType: "file" });
    fire().up(50, 50);
    await vi.waitFor(() => {
      expect(drag.isDragging()).toBe(false);
    });
  });
});
