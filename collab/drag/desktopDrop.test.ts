import { describe, expect, it, vi } from "vitest";
import { desktopFileOf, DROP_PATHS_EVENT, fileTypeOf, installDesktopDrops } from "./desktopDrop.ts";
import { createDropTargetRegistry } from "./dropTargets.ts";
import { fakeElement, fakeZIndex } from "./testing.ts";

describe("fileTypeOf", () => {
  it.each([
    ["scan.pdf", "application/pdf"],
    ["SCAN.PDF", "application/pdf"],
    ["photo.png", "image/png"],
    ["photo.jpg", "image/jpeg"],
    ["photo.final.JPEG", "image/jpeg"],
    ["README", "application/octet-stream"],
    ["notes.txt", "application/octet-stream"],
    ["pdf", "application/octet-stream"],
    ["archive.", "application/octet-stream"],
  ])("%s is %s", (name, type) => {
    expect(fileTypeOf(name)).toBe(type);
  });
});

describe("desktopFileOf", () => {
  it.each([
    ["/home/ana/scan.pdf", "scan.pdf", "application/pdf"],
    ["C:\\Users\\ana\\photo.png", "photo.png", "image/png"],
    ["/home/ana/", "file", "application/octet-stream"],
  ])("names %s", (path, name, type) => {
    expect(desktopFileOf(path)).toEqual({ path, name, type });
  });
});

/** A page event with the fields a drag event has. */
function dragEvent(type: string, fields: Record<string, unknown>): Event {
  return Object.assign(new Event(type, { cancelable: true }), fields);
}

const withFiles = (x: number, y: number, files: unknown[] = []) =>
  ({ clientX: x, clientY: y, dataTransfer: { types: ["Files"], files } }) as const;

function setup() {
  const registry = createDropTargetRegistry(fakeZIndex);
  const lower = fakeElement(0, 0, 100, 100, 1);
  const upper = fakeElement(50, 50, 150, 150, 2);
  const plain = fakeElement(300, 0, 400, 100, 1);
  registry.register("lower", lower);
  registry.register("upper", upper);
  registry.register("plain", plain);
  const onLower = vi.fn();
  const onUpper = vi.fn();
  registry.setFileDropHandler("lower", onLower);
  registry.setFileDropHandler("upper", onUpper);
  const win = new EventTarget();
  const stop = installDesktopDrops(win, registry);
  const marked = () =>
    Object.entries({ lower, upper, plain })
      .filter(([, element]) => element.attributes.has("data-drop-hover"))
      .map(([id]) => id);
  const dropPaths = (detail: unknown) =>
    win.dispatchEvent(new CustomEvent(DROP_PATHS_EVENT, { detail }));
  return { win, stop, marked, onLower, onUpper, dropPaths };
}

describe("installDesktopDrops", () => {
  it("accepts a drag with files and marks only the window under the pointer", () => {
    const { win, marked } = setup();
    const over = dragEvent("dragover", withFiles(60, 60));
    win.dispatchEvent(over);
    expect(over.defaultPrevented).toBe(true);
    expect(marked()).toEqual(["upper"]);
    win.dispatchEvent(dragEvent("dragover", withFiles(10, 10)));
    expect(marked()).toEqual(["lower"]);
    win.dispatchEvent(dragEvent("dragover", withFiles(250, 250)));
    expect(marked()).toEqual([]);
  });

  it("removes the mark when the drag leaves the page, not when it moves between elements", () => {
    const { win, marked } = setup();
    win.dispatchEvent(dragEvent("dragover", withFiles(10, 10)));
    win.dispatchEvent(dragEvent("dragleave", { ...withFiles(10, 10), relatedTarget: {} }));
    expect(marked()).toEqual(["lower"]);
    win.dispatchEvent(dragEvent("dragleave", { ...withFiles(10, 10), relatedTarget: null }));
    expect(marked()).toEqual([]);
  });

  it("keeps the mark while the web view enters each element before it leaves the last", () => {
    const { win, marked } = setup();
    const at = (type: string) => dragEvent(type, { ...withFiles(10, 10), relatedTarget: null });
    for (const type of ["dragenter", "dragover", "dragenter", "dragleave", "dragover"]) {
      win.dispatchEvent(at(type));
    }
    expect(marked()).toEqual(["lower"]);
    win.dispatchEvent(at("dragleave"));
    expect(marked()).toEqual([]);
  });

  it("takes a URI list from outside the page as files, but not one dragged within it", () => {
    const { win, marked } = setup();
    const uris = {
      clientX: 10,
      clientY: 10,
      dataTransfer: { types: ["text/uri-list"], files: [] },
    };
    const outside = dragEvent("dragover", uris);
    win.dispatchEvent(outside);
    expect(outside.defaultPrevented).toBe(true);
    expect(marked()).toEqual(["lower"]);
    win.dispatchEvent(dragEvent("drop", uris));
    win.dispatchEvent(dragEvent("dragstart", {}));
    const inside = dragEvent("dragover", uris);
    win.dispatchEvent(inside);
    expect(inside.defaultPrevented).toBe(false);
    expect(marked()).toEqual([]);
    win.dispatchEvent(dragEvent("dragend", {}));
    win.dispatchEvent(dragEvent("dragover", uris));
    expect(marked()).toEqual(["lower"]);
  });

  it("leaves drags without files to the page", () => {
    const { win, marked, onLower } = setup();
    const text = { clientX: 10, clientY: 10, dataTransfer: { types: ["text/plain"], files: [] } };
    const over = dragEvent("dragover", text);
    const drop = dragEvent("drop", text);
    win.dispatchEvent(over);
    win.dispatchEvent(drop);
    expect([over.defaultPrevented, drop.defaultPrevented]).toEqual([false, false]);
    expect(marked()).toEqual([]);
    expect(onLower).not.toHaveBeenCalled();
  });

  it("hands dropped paths to the handler of the topmost window, by name and type", () => {
    const { win, marked, onLower, onUpper, dropPaths } = setup();
    win.dispatchEvent(dragEvent("dragover", withFiles(60, 60)));
    dropPaths({ paths: ["/tmp/a.pdf", "/tmp/b.JPG", "/tmp/c"], x: 60, y: 60 });
    expect(marked()).toEqual([]);
    expect(onLower).not.toHaveBeenCalled();
    expect(onUpper).toHaveBeenCalledExactlyOnceWith([
      { path: "/tmp/a.pdf", name: "a.pdf", type: "application/pdf" },
      { path: "/tmp/b.JPG", name: "b.JPG", type: "image/jpeg" },
      { path: "/tmp/c", name: "c", type: "application/octet-stream" },
    ]);
  });

  it("carries the size the host measured for each path, leaving it out where it has none", () => {
    const { win, onUpper, dropPaths } = setup();
    win.dispatchEvent(dragEvent("dragover", withFiles(60, 60)));
    dropPaths({
      paths: ["/tmp/a.bin", 7, "/tmp/folder", "/tmp/b.bin", "/tmp/c.bin"],
      sizes: [73400320, 5, null, -1, 0],
      x: 60,
      y: 60,
    });
    expect(onUpper).toHaveBeenCalledExactlyOnceWith([
      { path: "/tmp/a.bin", name: "a.bin", type: "application/octet-stream", size: 73400320 },
      { path: "/tmp/folder", name: "folder", type: "application/octet-stream" },
      { path: "/tmp/b.bin", name: "b.bin", type: "application/octet-stream" },
      { path: "/tmp/c.bin", name: "c.bin", type: "application/octet-stream", size: 0 },
    ]);
  });

  it.each([
    ["outside any window", { paths: ["/tmp/a.pdf"], x: 250, y: 250 }],
    ["on a window without a handler", { paths: ["/tmp/a.pdf"], x: 350, y: 50 }],
    ["without paths", { paths: [], x: 10, y: 10 }],
    ["without a position", { paths: ["/tmp/a.pdf"] }],
    ["with paths that are no list", { paths: "/tmp/a.pdf", x: 10, y: 10 }],
    ["without a detail", null],
  ])("hands nothing on for a drop %s, and removes the mark", (_case, detail) => {
    const { win, marked, onLower, onUpper, dropPaths } = setup();
    win.dispatchEvent(dragEvent("dragover", withFiles(10, 10)));
    dropPaths(detail);
    expect(onLower).not.toHaveBeenCalled();
    expect(onUpper).not.toHaveBeenCalled();
    expect(marked()).toEqual([]);
  });

  it("hands files the web view carries to the handler as they are", () => {
    const { win, onLower } = setup();
    const file = new File(["x"], "a.png", { type: "image/png" });
    const drop = dragEvent("drop", withFiles(10, 10, [file]));
    win.dispatchEvent(drop);
    expect(drop.defaultPrevented).toBe(true);
    expect(onLower).toHaveBeenCalledExactlyOnceWith([file]);
  });

  it("accepts a drop event without files and only removes the mark", () => {
    const { win, marked, onLower } = setup();
    win.dispatchEvent(dragEvent("dragover", withFiles(10, 10)));
    const drop = dragEvent("drop", withFiles(10, 10));
    win.dispatchEvent(drop);
    expect(drop.defaultPrevented).toBe(true);
    expect(marked()).toEqual([]);
    expect(onLower).not.toHaveBeenCalled();
  });

  it("stops listening", () => {
    const { win, stop, marked, onLower, dropPaths } = setup();
    stop();
    win.dispatchEvent(dragEvent("dragover", withFiles(10, 10)));
    dropPaths({ paths: ["/tmp/a.pdf"], x: 10, y: 10 });
    expect(marked()).toEqual([]);
    expect(onLower).not.toHaveBeenCalled();
  });
});
