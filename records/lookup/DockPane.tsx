// A dock column's content: the docked record in the window frame, or an empty
// placeholder when nothing is docked. Records opened from inside the left
// dock's window go through `openFromLeft`, so they land in the right dock
// when it is free instead of replacing the window they were opened from.

import { WindowFrame } from "../../collab/index.ts";
import type { DockEntry, DockSide } from "../placement/types.ts";
import { OpenBoxScope, useWorkSpaceActions } from "../placement/WorkSpaceProvider.tsx";

export function DockPane({ side, entry }: { side: DockSide; entry: DockEntry | null }) {
  const { openFromLeft } = useWorkSpaceActions();
  if (!entry) {
    return (
      <div className="tile-dock tile-dock--empty" data-side={side}>
        <span>Nothing docked</span>
      </div>
    );
  }
  const frame = (
    <WindowFrame
      key={`${entry.entity}:${entry.documentId}`}
      placement={{ at: "dock", side }}
      content={{ entity: entry.entity, documentId: entry.documentId }}
      readOnly={false}
    />
  );
  return side === "left" ? <OpenBoxScope openBox={openFromLeft}>{frame}</OpenBoxScope> : frame;
}
