// One floating window: the frame with its title (a click minimises), save,
// clip and close buttons, the document view as the body of a record's window
// (reports and snapshots keep a placeholder for now) and the resize grip. A press anywhere raises it; the
// header drags it. Moves and sizes go straight to the element while the
// pointer moves and are kept on release.

import { memo, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import {
  SaveButton,
  useWindowFrame,
  useWorkSpaceActions,
  useWorkSpaceState,
  WindowDocument,
  type DocRecord,
  type FloatWindow,
} from "../../records/index.ts";
import {
  clipButtons,
  dragTo,
  placeWindow,
  resizeTo,
  type Point,
  type Rect,
  type Size,
} from "./geometry.ts";

function viewport(): Size {
  return { w: window.innerWidth, h: window.innerHeight };
}

/** The entity and document id a window shows, when it shows a record. */
function recordOf(win: FloatWindow): { entity: string | null; documentId: string } {
  if (win.kind === "report") return { entity: null, documentId: "" };
  if (win.kind === "snapshot") {
    const entity = win.payload.entity;
    return { entity: typeof entity === "string" ? entity : null, documentId: "" };
  }
  const id = win.payload._id;
  return {
    entity: win.kind,
    documentId: typeof id === "string" || typeof id === "number" ? String(id) : win.id,
  };
}

/** The placeholder of a window that shows no document; null for a document window. */
function placeholderText(win: FloatWindow): string | null {
  if (win.kind === "report") return "The report view comes here.";
  if (win.kind === "snapshot") return "The snapshot view comes here.";
  if (win.kind === "generic") return "Nothing to show.";
  return null;
}

function recordOrNull(value: unknown): DocRecord | null {
  return typeof value === "object" && value !== null && !Array.isArray(value)
    ? (value as DocRecord)
    : null;
}

/** Follows the pointer from a press until release; `move` gets the distance moved. */
function followPointer(
  press: ReactPointerEvent,
  move: (delta: Point) => void,
  release: () => void,
): void {
  const start = { x: press.clientX, y: press.clientY };
  const onMove = (event: PointerEvent) => {
    move({ x: event.clientX - start.x, y: event.clientY - start.y });
  };
  const onUp = () => {
    window.removeEventListener("pointermove", onMove);
    window.removeEventListener("pointerup", onUp);
    window.removeEventListener("pointercancel", onUp);
    release();
  };
  window.addEventListener("pointermove", onMove);
  window.addEventListener("pointerup", onUp);
  window.addEventListener("pointercancel", onUp);
}

// Memoised: a press raises one window, and only that window's record changes.
export const FloatingWindow = memo(function FloatingWindow({ win }: { win: FloatWindow }) {
  const actions = useWorkSpaceActions();
  const capacity = useWorkSpaceState((state) => state.dockCapacity);
  const element = useRef<HTMLDivElement>(null);
  const [rect, setRect] = useState<Rect>(() =>
    placeWindow(win, actions.getSpawnPoint(), viewport()),
  );
  const { entity, documentId } = recordOf(win);
  const frame = useWindowFrame();
  const title = frame.title ?? (win.title || win.kind);
  const placeholder = placeholderText(win);

  // The document's title reaches the minimised button and the saved window list.
  const { updateFloatTitle } = actions;
  const shownTitle = frame.title;
  useEffect(() => {
    if (shownTitle !== null && shownTitle !== win.title) updateFloatTitle(win.id, shownTitle);
  }, [shownTitle, win.id, win.title, updateFloatTitle]);

  const startDrag = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    if ((event.target as Element).closest("[data-win-action='true']")) return;
    event.preventDefault();
    const node = element.current;
    if (!node) return;
    const start = { x: rect.x, y: rect.y };
    let at = start;
    node.classList.add("is-dragging");
    followPointer(
      event,
      (delta) => {
        at = dragTo(start, delta, rect.w, viewport());
        node.style.left = `${at.x}px`;
        node.style.top = `${at.y}px`;
      },
      () => {
        node.classList.remove("is-dragging");
        setRect((current) => ({ ...current, ...at }));
      },
    );
  };

  const startResize = (event: ReactPointerEvent<HTMLButtonElement>) => {
    if (event.button !== 0) return;
    event.preventDefault();
    const node = element.current;
    if (!node) return;
    const start = { w: rect.w, h: rect.h };
    let size = start;
    followPointer(
      event,
      (delta) => {
        size = resizeTo(rect, start, delta, viewport());
        node.style.width = `${size.w}px`;
        node.style.height = `${size.h}px`;
      },
      () => {
        setRect((current) => ({ ...current, ...size }));
      },
    );
  };

  return (
    <div
      ref={element}
      className="win"
      data-testid="floating-window"
      data-window-id={win.id}
      data-kind={win.kind}
      style={{ left: rect.x, top: rect.y, width: rect.w, height: rect.h, zIndex: win.zIndex }}
      onPointerDown={() => {
        actions.focusFloat(win.id);
      }}
    >
      <div className="win__header" onPointerDown={startDrag}>
        <button
          type="button"
          className={["os-btn", "win__title", win.titleClass ?? "os-btn-border--light"].join(" ")}
          title="minimize"
          data-win-action="true"
          onClick={() => {
            actions.minimizeFloat(win.id, win.titleClass);
          }}
        >
          {title}
        </button>
        <span className="win__spacer" />
        <SaveButton save={frame.save} box={frame.box} readOnly={win.readonly} />
        {clipButtons(capacity, win.readonly).map((clip) => (
          <button
            key={clip.side}
            data-clip={clip.side}
            type="button"
            className="os-btn os-btn--muted"
            data-win-action="true"
            onClick={() => {
              actions.clipToDock(win.id, clip.side, rect);
            }}
          >
            {clip.label}
          </button>
        ))}
        <button
          type="button"
          className="os-btn os-btn--muted"
          aria-label="Close"
          data-win-action="true"
          onClick={() => {
            actions.closeFloat(win.id);
          }}
        >
          ×
        </button>
      </div>
      {placeholder !== null || entity === null ? (
        <div className="win__body">{placeholder}</div>
      ) : (
        <div className="win__body win__body--document">
          <WindowDocument
            entity={entity}
            documentId={documentId}
            preloadedData={recordOrNull(win.payload._preloadedData)}
            preloadedBoxConfig={recordOrNull(win.payload._preloadedBoxConfig)}
            preloadedInitialData={recordOrNull(win.payload._preloadedInitialData)}
            readOnly={win.readonly}
            controller={frame.controller}
          />
        </div>
      )}
      <div className="win__footer">
        <span className="win__spacer" />
        <button
          type="button"
          className="win__resize"
          title="Resize"
          aria-label="Resize"
          data-win-resize=""
          data-win-action="true"
          onPointerDown={startResize}
        />
      </div>
    </div>
  );
});
