// Files dragged in from the desktop, tracked over the whole page for its
// whole life (from the sign-in screen on). Every drag that carries files is
// accepted, so the web view never opens a dropped file itself; the document
// window under the pointer carries `data-drop-hover`; a drop reaches that
// window's file-drop handler, and nothing else. Drags without files keep
// their default (text dropped into an input still works).
//
// On this platform the web view's own drop event carries no files: the page
// bridge raises `vantle:drop-paths` with the dropped paths and the pointer
// position instead, and the handler gets the files by path, name and type,
// to be streamed from disk by the upload. Nothing here reads a file, so a
// drop on empty space or on a window without a handler costs nothing.

import {
  DROP_HOVER,
  type DesktopFile,
  type DropTargetElement,
  type DropTargetRegistry,
} from "./dropTargets.ts";

/** The window event the page bridge raises for a drop from the desktop. */
export const DROP_PATHS_EVENT = "vantle:drop-paths";

/**
 * The detail of `vantle:drop-paths`: the dropped paths, the byte size of each
 * (null for anything but a regular file) and where the pointer was.
 */
export interface DropPathsDetail {
  paths: string[];
  sizes?: (number | null)[];
  x: number;
  y: number;
}

/** The content type of a file by the extension after its last full stop. */
export function fileTypeOf(name: string): string {
  const dot = name.lastIndexOf(".");
  const extension = dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
  switch (extension) {
    case "pdf":
      return "application/pdf";
    case "png":
      return "image/png";
    case "jpg":
    case "jpeg":
      return "image/jpeg";
    default:
      return "application/octet-stream";
  }
}

/** A dropped path as the handler gets it: its name is the last step ("file" when empty). */
export function desktopFileOf(path: string, size?: unknown): DesktopFile {
  const name = path.replace(/\\/g, "/").split("/").pop() || "file";
  const file: DesktopFile = { path, name, type: fileTypeOf(name) };
  if (typeof size === "number" && Number.isSafeInteger(size) && size >= 0) file.size = size;
  return file;
}

/** The tracking's side of the drag events, with the page's events already read. */
export interface DesktopDropTracking {
  /** A drag with files moves over the page. */
  dragOver: (x: unknown, y: unknown) => void;
  /** The drag left the page. */
  dragLeave: () => void;
  /** Files were dropped at the point; an empty list only removes the mark. */
  drop: (x: unknown, y: unknown, files: readonly (DesktopFile | File)[]) => void;
}

export function createDesktopDropTracking(
  targets: Pick<DropTargetRegistry, "hitTest">,
): DesktopDropTracking {
  let marked: DropTargetElement | null = null;

  function mark(element: DropTargetElement | null) {
    if (element === marked) return;
    marked?.removeAttribute(DROP_HOVER);
    marked = element;
    marked?.setAttribute(DROP_HOVER, "true");
  }

  return {
    dragOver(x, y) {
      mark(targets.hitTest(x, y)?.element ?? null);
    },
    dragLeave() {
      mark(null);
    },
    drop(x, y, files) {
      const hit = targets.hitTest(x, y);
      mark(null);
      if (files.length > 0) hit?.onFileDrop?.(files);
    },
  };
}

/** The part of a drag event the tracking reads. */
interface PageDragEvent {
  clientX?: unknown;
  clientY?: unknown;
  relatedTarget?: unknown;
  dataTransfer?: { types?: ArrayLike<string>; files?: ArrayLike<File> } | null;
  preventDefault: () => void;
}

/** The window the tracking listens on. */
export interface DropWindow {
  addEventListener: (type: string, listener: (event: Event) => void) => void;
  removeEventListener: (type: string, listener: (event: Event) => void) => void;
}

/**
 * Whether a drag carries files. The web view of this platform names a drag
 * of desktop files by its URI list only (no "Files"), so a URI list counts
 * too, unless the drag started in the page (a link or an image dragged
 * within it).
 */
function carriesFiles(event: PageDragEvent, pageDrag: boolean): boolean {
  const types = Array.from(event.dataTransfer?.types ?? []);
  return types.includes("Files") || (!pageDrag && types.includes("text/uri-list"));
}

function filesOf(detail: unknown): { files: DesktopFile[]; x: unknown; y: unknown } | null {
  if (typeof detail !== "object" || detail === null) return null;
  const { paths, sizes, x, y } = detail as Record<string, unknown>;
  if (!Array.isArray(paths)) return null;
  const sizeList: unknown[] = Array.isArray(sizes) ? sizes : [];
  const files: DesktopFile[] = [];
  paths.forEach((path: unknown, index) => {
    if (typeof path === "string" && path !== "") files.push(desktopFileOf(path, sizeList[index]));
  });
  return { files, x, y };
}

/**
 * Listens on the window for drags with files and for `vantle:drop-paths`;
 * returns the function that stops.
 */
export function installDesktopDrops(
  win: DropWindow,
  targets: Pick<DropTargetRegistry, "hitTest">,
): () => void {
  const tracking = createDesktopDropTracking(targets);
  // A drag that started in the page (between dragstart and dragend) brings no desktop files.
  let pageDrag = false;
  // Elements entered and not yet left: a web view that names no related
  // target enters the next element before it leaves the last, so the count
  // only drops to nothing when the drag leaves the page.
  let entered = 0;
  const listeners: Record<string, (event: Event) => void> = {
    dragstart() {
      pageDrag = true;
    },
    dragend() {
      pageDrag = false;
    },
    dragenter(event) {
      const drag = event as unknown as PageDragEvent;
      if (!carriesFiles(drag, pageDrag)) return;
      // Accepted on entering too, or the web view may refuse the drop without asking again.
      drag.preventDefault();
      entered += 1;
    },
    dragover(event) {
      const drag = event as unknown as PageDragEvent;
      if (!carriesFiles(drag, pageDrag)) return;
      drag.preventDefault();
      tracking.dragOver(drag.clientX, drag.clientY);
    },
    dragleave(event) {
      const drag = event as unknown as PageDragEvent;
      if (!carriesFiles(drag, pageDrag)) return;
      entered = Math.max(0, entered - 1);
      // Leaving one element for another names the other; leaving the page names none.
      if (entered === 0 && (drag.relatedTarget ?? null) === null) tracking.dragLeave();
    },
    drop(event) {
      const drag = event as unknown as PageDragEvent;
      if (!carriesFiles(drag, pageDrag)) return;
      entered = 0;
      drag.preventDefault();
      tracking.drop(drag.clientX, drag.clientY, Array.from(drag.dataTransfer?.files ?? []));
    },
    [DROP_PATHS_EVENT](event) {
      // The drag is over whatever the detail holds: a malformed one only removes the mark.
      const detail = filesOf((event as CustomEvent<unknown>).detail);
      entered = 0;
      if (detail === null) tracking.dragLeave();
      else tracking.drop(detail.x, detail.y, detail.files);
    },
  };
  for (const [type, listener] of Object.entries(listeners)) win.addEventListener(type, listener);
  return () => {
    for (const [type, listener] of Object.entries(listeners)) {
      win.removeEventListener(type, listener);
    }
  };
}
