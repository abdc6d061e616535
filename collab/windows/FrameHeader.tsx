// A window frame's header. Left: close, the title button (minimises), and by
// placement "unclip" and the swap button (dock), the snapshot steps, the clip
// buttons (floating). Right: the snapshot tags, the body's right slot, the
// header menu, who else has the record open, and the save state. A compact
// dock pane drops unclip, swap, the right slot and the header menu; an
// ultra-compact one also the title button. Every control is marked
// `data-win-action` so that pressing it never drags a floating window.

import type { PointerEvent as ReactPointerEvent, ReactNode } from "react";
import type {
  DockCapacity,
  DockSide,
  DocumentAction,
  FloatWindow,
  useWorkSpaceActions,
} from "../../records/index.ts";
import { SnapshotNav, SnapshotTags } from "../snapshots/SnapshotWindow.tsx";
import { PresenceTags, type PresencePerson } from "../presence/Presence.tsx";
import { clipButtons, type Compaction, type Rect } from "./geometry.ts";
import { HeaderMenu } from "./HeaderMenu.tsx";
import { SaveButton } from "./SaveButton.tsx";
import type { WindowFrameState } from "./useWindowFrame.ts";

type Actions = ReturnType<typeof useWorkSpaceActions>;

export type HeaderPlace =
  { at: "dock"; side: DockSide } | { at: "float"; win: FloatWindow; rect: Rect; snapshot: boolean };

export interface FrameHeaderProps {
  place: HeaderPlace;
  frame: WindowFrameState;
  actions: Actions;
  capacity: DockCapacity;
  compaction: Compaction;
  readOnly: boolean;
  title: string;
  documentId: string | null;
  people: readonly PresencePerson[];
  onClose: () => void;
  onSave: () => void;
  onPointerDown?: ((event: ReactPointerEvent<HTMLDivElement>) => void) | undefined;
}

function WinButton({
  className = "os-btn os-btn--muted",
  onClick,
  children,
  ...rest
}: {
  className?: string;
  onClick: () => void;
  children: ReactNode;
  title?: string;
  "aria-label"?: string;
  "data-clip"?: string;
}) {
  return (
    <button type="button" className={className} data-win-action="true" onClick={onClick} {...rest}>
      {children}
    </button>
  );
}

/** Until the body hands its handler over, the menu's actions go nowhere. */
const ignoreAction: (action: DocumentAction) => void = () => undefined;

export function FrameHeader({
  place,
  frame,
  actions,
  capacity,
  compaction,
  readOnly,
  title,
  documentId,
  people,
  onClose,
  onSave,
  onPointerDown,
}: FrameHeaderProps) {
  const { box, save } = frame;
  const dock = place.at === "dock" ? place : null;
  const float = place.at === "float" ? place : null;
  const full = compaction === "full";
  const titleClass = box.headerTitleClass ?? float?.win.titleClass ?? "os-btn-border--light";
  const headerClass = [
    "tile-pane__header",
    dock ? "tile-dock__bar" : "win__header",
    save.inactive ? "tile-pane__header--inactive" : "",
  ]
    .filter(Boolean)
    .join(" ");

  return (
    <div className={headerClass} onPointerDown={onPointerDown}>
      <div className="tile-pane__header-left">
        <WinButton className="os-btn os-btn-hover-close" aria-label="Close" onClick={onClose}>
          ×
        </WinButton>
        {compaction !== "ultra" && (
          <WinButton
            className={`os-btn win__title ${dock ? "tile-dock__title " : ""}${titleClass}`}
            title="minimize"
            onClick={() => {
              if (dock) actions.dockToFloat(dock.side, true, box.headerTitleClass);
              else if (float)
                actions.minimizeFloat(float.win.id, box.headerTitleClass ?? float.win.titleClass);
            }}
          >
            {title}
          </WinButton>
        )}
        {dock && full && (
          <WinButton
            onClick={() => {
              actions.dockToFloat(dock.side, false);
            }}
          >
            unclip
          </WinButton>
        )}
        {dock && full && capacity >= 2 && (
          <WinButton onClick={actions.swapDocks}>
            {dock.side === "left" ? "move right" : "move left"}
          </WinButton>
        )}
        {float?.snapshot && <SnapshotNav win={float.win} />}
        {float &&
          clipButtons(capacity, readOnly).map((clip) => (
            <WinButton
              key={clip.side}
              data-clip={clip.side}
              onClick={() => {
                actions.clipToDock(float.win.id, clip.side, float.rect);
              }}
            >
              {clip.label}
            </WinButton>
          ))}
      </div>
      {/* The free stretch of the header: a floating window is dragged by it. */}
      <span className="win__spacer" />
      <div className="tile-pane__header-right">
        {float?.snapshot && <SnapshotTags win={float.win} />}
        {full && frame.rightSlot}
        {full && !readOnly && box.headerMenu.length > 0 && (
          <HeaderMenu
            entries={box.headerMenu}
            inactive={save.inactive}
            documentId={documentId}
            onAction={frame.actionHandler ?? ignoreAction}
            openReport={actions.openReport}
          />
        )}
        <PresenceTags people={people} />
        {compaction !== "ultra" && (
          <SaveButton save={save} box={box} readOnly={readOnly} onSave={onSave} />
        )}
      </div>
    </div>
  );
}
