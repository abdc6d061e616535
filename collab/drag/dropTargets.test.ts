import { describe, expect, it } from "vitest";
import { createDropTargetRegistry } from "./dropTargets.ts";
import { fakeElement, fakeZIndex } from "./testing.ts";

/** Three windows stacked over (50, 50), and one beside them. */
function stacked(zA: unknown, zB: unknown, zC: unknown) {
  const registry = createDropTargetRegistry(fakeZIndex);
  registry.register("a", fakeElement(0, 0, 100, 100, zA));
  registry.register("b", fakeElement(40, 40, 140, 140, zB));
  registry.register("c", fakeElement(50, 50, 60, 60, zC));
  registry.register("side", fakeElement(500, 0, 600, 100, 99));
  return registry;
}

describe("createDropTargetRegistry hit test", () => {
  it.each<[string, unknown, unknown, unknown, string]>([
    ["the highest z-index", 1, 5, 3, "b"],
    ["a z-index given as text", "2", "10", "9", "b"],
    ["the earliest registered among equals", 4, 4, 4, "a"],
    ["the earliest among the highest", 1, 7, 7, "b"],
    ["z-index auto as 0", "auto", "auto", 1, "c"],
    ["a negative z-index below auto", -1, "auto", "auto", "b"],
  ])("answers %s", (_case, zA, zB, zC, expected) => {
    expect(stacked(zA, zB, zC).hitTest(50, 50)?.windowId).toBe(expected);
  });

  it.each<[string, unknown, unknown, string | null]>([
    ["a point on the far edge", 140, 140, "b"],
    ["a point inside one window only", 10, 10, "a"],
    ["a point outside every window", 300, 300, null],
    ["a point that is not a number", "50", 50, null],
    ["a missing point", undefined, undefined, null],
    ["NaN", Number.NaN, 50, null],
  ])("answers %s", (_case, x, y, expected) => {
    expect(stacked(0, 0, 0).hitTest(x, y)?.windowId ?? null).toBe(expected);
  });

  it("forgets an unregistered window, and a window registered again is the latest", () => {
    const registry = stacked(0, 0, 0);
    registry.unregister("a");
    expect(registry.hitTest(50, 50)?.windowId).toBe("b");
    registry.register("a", fakeElement(0, 0, 100, 100, 0));
    expect(registry.hitTest(50, 50)?.windowId).toBe("b");
  });

  it("keeps a window's place when the same element registers again", () => {
    const registry = stacked(0, 0, 0);
    const element = fakeElement(0, 0, 100, 100, 0);
    registry.register("late", element);
    registry.unregister("a");
    registry.register("a", fakeElement(0, 0, 100, 100, 0));
    registry.register("late", element);
    registry.unregister("b");
    registry.unregister("c");
    expect(registry.hitTest(50, 50)?.windowId).toBe("late");
  });
});

describe("createDropTargetRegistry bindings", () => {
  it("binds a record bound before the element registers (the view's effect runs first)", () => {
    const registry = createDropTargetRegistry(fakeZIndex);
    registry.setWinMeta("w", "ord-1", "order");
    expect(registry.hitTest(5, 5)).toBeNull();
    registry.register("w", fakeElement(0, 0, 10, 10));
    expect(registry.hitTest(5, 5)).toMatchObject({ documentId: "ord-1", entity: "order" });
  });

  it("clears the record and keeps the window", () => {
    const registry = createDropTargetRegistry(fakeZIndex);
    registry.register("w", fakeElement(0, 0, 10, 10));
    registry.setWinMeta("w", "ord-1", "order");
    registry.clearWinMeta("w");
    expect(registry.hitTest(5, 5)).toMatchObject({ windowId: "w", documentId: null, entity: null });
  });

  it("sets and removes the file-drop handler", () => {
    const registry = createDropTargetRegistry(fakeZIndex);
    const handler = () => undefined;
    registry.register("w", fakeElement(0, 0, 10, 10));
    registry.setFileDropHandler("w", handler);
    expect(registry.hitTest(5, 5)?.onFileDrop).toBe(handler);
    registry.setFileDropHandler("w", null);
    expect(registry.hitTest(5, 5)?.onFileDrop).toBeNull();
  });

  it("drops the record and handler of an unregistered window", () => {
    const registry = createDropTargetRegistry(fakeZIndex);
    registry.setWinMeta("w", "ord-1", "order");
    registry.setFileDropHandler("w", () => undefined);
    registry.unregister("w");
    registry.clearWinMeta("w");
    registry.setFileDropHandler("w", null);
    registry.register("w", fakeElement(0, 0, 10, 10));
    expect(registry.hitTest(5, 5)).toMatchObject({
      documentId: null,
      entity: null,
      onFileDrop: null,
    });
  });
});
