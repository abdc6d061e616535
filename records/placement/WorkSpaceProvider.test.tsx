// @vitest-environment happy-dom

import { act, type ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createShellBridge } from "../../client/shell-bridge/index.ts";
import { createClientStorage, memoryStore } from "../../client/storage/index.ts";
import { createPlacementStore } from "./placementStore.ts";
import { useWorkSpaceActions, useWorkSpaceState, WorkSpaceProvider } from "./WorkSpaceProvider.tsx";
import { mountRoot } from "../../client/testing/reactRoot.ts";

function render(node: ReactNode) {
  const { container, root } = mountRoot();
  act(() => {
    root.render(node);
  });
  return { container, root };
}

function freshStore() {
  const backend = memoryStore();
  return createPlacementStore({ storage: createClientStorage(() => backend) });
}

afterEach(() => {
  vi.useRealTimers();
});

describe("WorkSpaceProvider", () => {
  it.each([
    [
      "useWorkSpaceActions",
      () => useWorkSpaceActions(),
      "useWorkSpaceActions must be inside <WorkSpaceProvider>",
    ],
    [
      "useWorkSpaceState",
      () => useWorkSpaceState(),
      "useWorkSpaceState must be inside <WorkSpaceProvider>",
    ],
  ])("stops %s outside the provider", (_name, use, message) => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    function Probe() {
      use();
      return null;
    }
    expect(() => render(<Probe />)).toThrow(message);
  });

  it("publishes its openers on the shell bridge while it exists", () => {
    vi.useFakeTimers();
    const bridge = createShellBridge();
    const store = freshStore();
    function Titles() {
      const floats = useWorkSpaceState((state) => state.floats);
      return <>{floats.map((win) => win.title).join(",")}</>;
    }
    const { container, root } = render(
      <WorkSpaceProvider store={store} bridge={bridge}>
        <Titles />
      </WorkSpaceProvider>,
    );
    act(() => {
      bridge.openBox?.("asset", 1, { extra: { document_title: "Pump" } });
      bridge.openReport?.("invoice", 1, "Invoice");
    });
    expect(container.textContent).toBe("Pump,Invoice");
    act(() => {
      bridge.minimizeWindow?.("1");
    });
    expect(store.getSnapshot().floats[0]?.minimized).toBe(true);

    act(() => {
      root.unmount();
    });
    expect(bridge.openBox).toBeUndefined();
    expect(bridge.minimizeWindow).toBeUndefined();
  });

  it("takes the last pointer press as the spawn point", () => {
    const store = freshStore();
    render(
      <WorkSpaceProvider store={store} bridge={createShellBridge()}>
        {null}
      </WorkSpaceProvider>,
    );
    act(() => {
      window.dispatchEvent(new PointerEvent("pointerdown", { clientX: 33, clientY: 44 }));
    });
    expect(store.actions.getSpawnPoint()).toEqual({ x: 33, y: 44 });
  });
});
