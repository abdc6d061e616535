// Rendering React trees in component tests: act() mode on, and a fresh
// container with a root for each use, unmounted and taken out of the document
// after the test.

import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach } from "vitest";

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean | undefined;
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

export interface TestRoot {
  container: HTMLDivElement;
  root: Root;
}

const mounted: TestRoot[] = [];

afterEach(() => {
  for (const { container, root } of mounted.splice(0)) {
    // Unmounting a root a test already unmounted does nothing.
    act(() => {
      root.unmount();
    });
    container.remove();
  }
});

export function mountRoot(): TestRoot {
  const container = document.createElement("div");
  document.body.append(container);
  const mount = { container, root: createRoot(container) };
  mounted.push(mount);
  return mount;
}
