// A dock column's content: the docked record in the window frame, or an empty
// placeholder when nothing is docked.

import { WindowFrame } from "../../collab/index.ts";
import type { DockEntry, DockSide } from "../placement/types.ts";

export function DockPane({ side, entry }: { side: DockSide; entry: DockEntry | null }) {
  if (!entry) {
    return (
      <div className="tile-dock tile-dock--empty" data-side={side}>
        <span>Nothing docked</span>
      </div>
    );
  }
  return (
    <WindowFrame
      key={`${entry.entity}:${entry.documentId}`}
      placement={{ at: "dock", side }}
      content={{ entity: entry.entity, documentId: entry.documentId }}
      readOnly={false}
    />
  );
}
