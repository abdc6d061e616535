// Test helpers of the drag modules: elements with a box, a z-index and
// attributes, without a page.

import type { DropTargetElement, ZIndexReader } from "./dropTargets.ts";

export interface FakeElement extends DropTargetElement {
  zIndex: unknown;
  attributes: Map<string, string>;
}

/** An element whose box runs from (left, top) to (right, bottom). */
export function fakeElement(
  left: number,
  top: number,
  right: number,
  bottom: number,
  zIndex: unknown = "auto",
): FakeElement {
  const attributes = new Map<string, string>();
  return {
    zIndex,
    attributes,
    getBoundingClientRect: () => ({ left, top, right, bottom }),
    setAttribute: (name, value) => attributes.set(name, value),
    removeAttribute: (name) => attributes.delete(name),
  };
}

export const fakeZIndex: ZIndexReader = (element) => (element as FakeElement).zIndex;
