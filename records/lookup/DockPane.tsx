// A dock column's content until documents can be drawn: the docked record's
// title (fetched once per document) with unclip and close buttons, or an
// empty placeholder when nothing is docked.

import type { DockEntry, DockSide } from "../placement/types.ts";
import { useRecordTitle } from "../placement/useRecordTitle.ts";
import { useWorkSpaceActions } from "../placement/WorkSpaceProvider.tsx";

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
  const title = useRecordTitle(entry.entity, entry.documentId, entry.preloadedData);

  return (
    <div className="tile-dock" data-side={side} data-document-id={entry.documentId}>
      <div className="tile-dock__bar">
        <span className="tile-dock__title">{title ?? entry.entity}</span>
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
      <div className="tile-dock__body">The document view comes here.</div>
    </div>
  );
}
