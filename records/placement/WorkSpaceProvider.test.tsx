// @vitest-environment happy-dom

import { act, type ReactNode } from "react";
import { describe, expect, it, vi } from "vitest";
import { useWorkspaceRegistry } from "../workspace/WorkspaceRegistryProvider.tsx";
import { useWorkSpaceActions, useWorkSpaceState } from "./WorkSpaceProvider.tsx";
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
