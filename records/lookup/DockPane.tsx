// A dock column's content: the docked record's document view under a bar
// with its title, save, unclip and close buttons, or an empty placeholder
// when nothing is docked.

import { SaveButton } from "../document/SaveButton.tsx";
import { useWindowFrame } from "../document/useWindowFrame.ts";
import { WindowDocument } from "../document/WindowDocument.tsx";
import type { DockEntry, DockSide } from "../placement/types.ts";
import { useWorkSpaceActions } from "../placement/WorkSpaceProvider.tsx";
import { useWorkspaceRegistry } from "../workspace/WorkspaceRegistryProvider.tsx";

export function DockPane({ side, entry }: { side: DockSide; entry: DockEntry | null }) {
  if (!entry) {
    return (
      <div className="tile-dock tile-dock--empty" data-side={side}>
        <span>Nothing docked</span>
      </div>
    );
  }
  return <DockedRecord key={`${entry.entity}:${entry.documentId}`} side={side} entry={entry} />;
}

function DockedRecord({ side, entry }: { side: DockSide; entry: DockEntry }) {
  const { closeDock, dockToFloat } = useWorkSpaceActions();
  const frame = useWindowFrame();
  const registry = useWorkspaceRegistry();
  const title = frame.title ?? entry.entity;

  return (
    <div className="tile-dock" data-side={side} data-document-id={entry.documentId}>
      <div className="tile-dock__bar">
        <span className="tile-dock__title">{title}</span>
        <SaveButton
          save={frame.save}
          box={frame.box}
          readOnly={false}
          onSave={() => {
            void registry.workspaceOf(entry.documentId)?.save();
          }}
        />
        <button
          type="button"
          className="os-btn os-btn--muted"
          onClick={() => {
            dockToFloat(side);
          }}
        >
          unclip
        </button>
        <button
          type="button"
          className="os-btn os-btn--muted"
          aria-label="Close"
          onClick={() => {
            closeDock(side);
          }}
        >
          ×
        </button>
      </div>
      <div className="tile-dock__body">
        <WindowDocument
          entity={entry.entity}
          documentId={entry.documentId}
          controller={frame.controller}
        />
      </div>
    </div>
  );
}
