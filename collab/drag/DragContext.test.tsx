// @vitest-environment happy-dom

import { act } from "react";
import { describe, expect, it } from "vitest";
import { mountRoot } from "../../client/testing/reactRoot.ts";
import { compileDropRules } from "../../records/index.ts";
import { createDomDragSurface, GRABBING_CLASS } from "./domSurface.ts";
import { LotDragProvider, useLotDrag, type LotDrag } from "./DragContext.tsx";
import { createDropTargetRegistry } from "./dropTargets.ts";
import { createLotDrag } from "./lotDrag.ts";

const START = {
  lotRow: { _id: "lot1", lot_item: { entity: "item" }, lot_available_units: 4 },
  originDoc: null,
  sourceEntity: "location",
  sourceField: "location_lots",
  sourceDocumentId: "w1",
};

/** The provider over a controller on the page, and what its hook gives now. */
function render() {
  // Display frames run when the test says.
  const frames: (() => void)[] = [];
  window.requestAnimationFrame = (callback) =>
    frames.push(() => {
      callback(0);
    });
  window.cancelAnimationFrame = () => undefined;
  const controller = createLotDrag({
    targets: createDropTargetRegistry(),
    dropRules: () => compileDropRules({}),
    workspaceOf: () => undefined,
    postFetch: () => Promise.resolve({}),
    surface: createDomDragSurface(window),
  });
  let seen: LotDrag | null = null;
  function Probe() {
    seen = useLotDrag();
    return null;
  }
  const { root } = mountRoot();
  act(() => {
    root.render(
      <LotDragProvider controller={controller}>
        <Probe />
      </LotDragProvider>,
    );
  });
  const ghost = () => document.querySelector<HTMLElement>(".lot-drag-ghost");
  const runFrames = () => {
    act(() => {
      for (const frame of frames.splice(0)) frame();
    });
  };
  return { drag: () => seen, ghost, runFrames };
}

describe("LotDragProvider on the page", () => {
  it("shows the ghost with its lines, marks the page while dragging, and follows the pointer once per frame", () => {
    const t = render();
    act(() => {
      t.drag()?.startDrag(START);
    });
    expect(t.drag()?.isDragging).toBe(true);
    expect(document.documentElement.classList.contains(GRABBING_CLASS)).toBe(true);
    expect(document.body.classList.contains("is-dragging")).toBe(true);
    const ghost = t.ghost();
    expect(ghost?.style.opacity).toBe("0");
    expect(ghost?.querySelector(".os-text-gray")?.textContent).toBe("available: 4");
    expect(ghost?.firstElementChild?.textContent).toBe("ITEM");
    expect(ghost?.querySelector(".lot-drag-ghost-handle")).not.toBeNull();

    window.dispatchEvent(new MouseEvent("mousemove", { clientX: 10, clientY: 20 }));
    window.dispatchEvent(new MouseEvent("mousemove", { clientX: 30, clientY: 40 }));
    expect(ghost?.style.opacity).toBe("0");
    t.runFrames();
    expect(ghost?.style.opacity).toBe("1");
    expect(ghost?.style.transform).toBe("translate(42px, 52px)");
  });

  it.each([
    ["Escape", () => window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }))],
    ["a lost focus", () => window.dispatchEvent(new Event("blur"))],
    [
      "a release",
      () => window.dispatchEvent(new MouseEvent("mouseup", { clientX: 5, clientY: 5 })),
    ],
  ])("ends on %s and leaves the page as it was", async (_name, end) => {
    const t = render();
    act(() => {
      t.drag()?.startDrag(START);
    });
    await act(async () => {
      end();
      await Promise.resolve();
    });
    expect(t.drag()?.isDragging).toBe(false);
    expect(t.ghost()).toBeNull();
    expect(document.documentElement.classList.contains(GRABBING_CLASS)).toBe(false);
    expect(document.body.classList.contains("is-dragging")).toBe(false);
  });

  it("refuses a hook outside the provider", () => {
    function Lone() {
      useLotDrag();
      return null;
    }
    const { root } = mountRoot();
    const quiet = console.error;
    console.error = () => undefined;
    try {
      expect(() => {
        act(() => {
          root.render(<Lone />);
        });
      }).toThrow("useLotDrag must be used inside <LotDragProvider>");
    } finally {
      console.error = quiet;
    }
  });
});
