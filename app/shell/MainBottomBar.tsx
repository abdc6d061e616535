// The operations shell's bottom bar: a restore button per minimised window on
// the left; the shared-link, flag and reminder counters on the right, with
// their lists (CounterLists.tsx); between them the note that
// live updates are off while the realtime channel is down.

import { useConfigSelector, useConfigStore } from "../../records/config/ConfigProvider.tsx";
import {
  useWorkSpaceActions,
  useWorkSpaceState,
} from "../../records/placement/WorkSpaceProvider.tsx";
import { useRealtime } from "../../client/realtime/RealtimeProvider.tsx";
import { useDragRegion } from "../../client/ui/useDragRegion.ts";
import { useShellBridge } from "../../client/shell-bridge/ShellBridgeProvider.tsx";
import { connectionNote } from "./bars.ts";
import { CounterLists } from "./CounterLists.tsx";

function MinimizedWindows() {
  const floats = useWorkSpaceState((state) => state.floats);
  const { restoreFloat } = useWorkSpaceActions();
  return (
    <div className="bar__group bar__group--gap">
      {floats
        .filter((win) => win.minimized)
        .map((win) => (
          <button
            key={win.id}
            type="button"
            className={["os-btn", "bar__restore", win.titleClass ?? ""].join(" ").trim()}
            title={`Restore: ${win.title}`}
            onClick={() => {
              restoreFloat(win.id);
            }}
          >
            {win.title}
          </button>
        ))}
    </div>
  );
}

function Counters() {
  const linkCount = useConfigSelector((state) => state.linkCount);
  const flagCount = useConfigSelector((state) => state.flagCount);
  const reminderCount = useConfigSelector((state) => state.reminderCount);
  const entityMap = useConfigSelector((state) => state.entityMap);
  const config = useConfigStore();
  const bridge = useShellBridge();
  return (
    <CounterLists
      counts={{ linkCount, flagCount, reminderCount }}
      postFetch={config.postFetch}
      entityMap={entityMap}
      openBox={(entity, documentId, options) => {
        // Read when chosen: window placement publishes its opener after the bar mounts.
        bridge.openBox?.(entity, documentId, options);
      }}
      setLinkCount={config.setLinkCount}
    />
  );
}

function ConnectionNote() {
  const note = connectionNote(useRealtime().connectionStatus);
  if (note === null) return null;
  return (
    <span className="bar__note" role="status" data-testid="connection-note">
      {note}
    </span>
  );
}

export function MainBottomBar() {
  const drag = useDragRegion();
  return (
    <div className="bar bar--bottom" {...drag}>
      <MinimizedWindows />
      <div className="bar__spacer" />
      <ConnectionNote />
      <Counters />
    </div>
  );
}
