// @vitest-environment happy-dom

import { act, type ReactNode } from "react";
import { describe, expect, it, vi } from "vitest";
import { useWorkspaceRegistry } from "../workspace/WorkspaceRegistryProvider.tsx";
import { createClientStorage, memoryStore } from "../../client/storage/index.ts";
import { createWorkspaceRegistry } from "../workspace/registry.ts";
import { createPlacementStore } from "./placementStore.ts";
import {
  OpenBoxScope,
  useWorkSpaceActions,
  useWorkSpaceState,
  WorkSpaceProvider,
} from "./WorkSpaceProvider.tsx";
import { mountRoot } from "../../client/testing/reactRoot.ts";

function render(node: ReactNode) {
  const { container, root } = mountRoot();
  act(() => {
    root.render(node);
  });
  return { container, root };
}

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
    [
      "useWorkspaceRegistry",
      () => useWorkspaceRegistry(),
      "useWorkspaceRegistry must be inside <WorkspaceRegistryProvider>",
    ],
  ])("stops %s outside the provider", (_name, use, message) => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    function Probe() {
      use();
      return null;
    }
    expect(() => render(<Probe />)).toThrow(message);
  });
});

describe("OpenBoxScope", () => {
  it("routes openBox below it and leaves the other operations as they are", () => {
    const placement = createPlacementStore({ storage: createClientStorage(() => memoryStore()) });
    const scoped = vi.fn();
    let seen: ReturnType<typeof useWorkSpaceActions> | undefined;
    function Probe() {
      seen = useWorkSpaceActions();
      return null;
    }
    render(
      <WorkSpaceProvider store={placement} registry={createWorkspaceRegistry()}>
        <OpenBoxScope openBox={scoped}>
          <Probe />
        </OpenBoxScope>
      </WorkSpaceProvider>,
    );
    seen?.openBox("order", "o1");
    expect(scoped).toHaveBeenCalledWith("order", "o1");
    expect(seen?.closeDock).toBe(placement.actions.closeDock);
  });
});
