// The operations shell's bottom bar: a restore button per minimised window on
// the left; the shared-link, flag and reminder counters on the right, with
// the one slot for the counter list that is open; between them the note that
// live updates are off while the realtime channel is down.

import { useState } from "react";
import { useConfigSelector } from "../../records/config/ConfigProvider.tsx";
import {
  useWorkSpaceActions,
  useWorkSpaceState,
} from "../../records/placement/WorkSpaceProvider.tsx";
import { useRealtime } from "../../client/realtime/RealtimeProvider.tsx";
import { useDragRegion } from "../../client/ui/useDragRegion.ts";
import { connectionNote, counterButtons, toggleList, type CounterList } from "./bars.ts";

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
  const [openList, setOpenList] = useState<CounterList | null>(null);
  const buttons = counterButtons({ linkCount, flagCount, reminderCount });
  return (
    <div className="bar__group bar__group--gap">
      {buttons.map((button) => (
        <button
          key={button.list}
          type="button"
          className={[
            "os-btn",
            "os-counter",
            `os-counter--${button.tone}`,
            openList === button.list ? "is-open" : "",
          ]
            .join(" ")
            .trim()}
          data-testid={`counter-${button.list}`}
          onClick={() => {
            setOpenList((open) => toggleList(open, button.list));
          }}
        >
          {button.label}
        </button>
      ))}
      {/* The open list's popover (links, flags or reminders) takes its place here. */}
    </div>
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
