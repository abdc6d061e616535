// The flags tool of the window drawer: the record's flags, each with its
// mute button. The list follows the patches the server pushes for the
// record (the window event of every pushed patch); the rules live in
// flagsStore.ts.

import { useEffect, useMemo, useSyncExternalStore } from "react";
import { Tooltip } from "../../client/ui/Tooltip.tsx";
import type { ToolContext, ToolEntry } from "../windows/tools.ts";
import { createFlagsStore, type FlagsStore } from "./flagsStore.ts";
import "./flags.css";

/** The window event raised for every pushed patch, with `docId` and `patch`. */
export const DOC_PATCH_EVENT = "socket:docPatch";

export interface FlagsToolProps {
  context: ToolContext;
  /** Where the realtime window events are raised. */
  events?: EventTarget;
}

export function FlagsTool({ context, events = window }: FlagsToolProps) {
  const { documentId, entity } = context.flagsCtx;
  const { postFetch } = context;
  const store = useMemo(
    () => createFlagsStore({ documentId, entity, postFetch }),
    [documentId, entity, postFetch],
  );
  useEffect(() => {
    const onPatch = (event: Event) => {
      const detail = (event as CustomEvent<unknown>).detail;
      if (detail !== null && typeof detail === "object") {
        const { docId, patch } = detail as { docId?: unknown; patch?: unknown };
        store.applyPatch(docId, patch);
      }
    };
    store.start();
    events.addEventListener(DOC_PATCH_EVENT, onPatch);
    return () => {
      events.removeEventListener(DOC_PATCH_EVENT, onPatch);
      store.close();
    };
  }, [store, events]);
  return <FlagRows store={store} />;
}

function FlagRows({ store }: { store: FlagsStore }) {
  const { flags } = useSyncExternalStore(store.subscribe, store.getState);
  if (flags === null) return <div className="tool-empty">Loading…</div>;
  if (flags.length === 0) return <div className="tool-empty">No flags</div>;
  return (
    <div className="flags-tool">
      {flags.map((flag) => (
        <div key={flag.id} className="flags-tool__row" data-flag-id={flag.id}>
          <span className="flags-tool__message">{flag.message}</span>
          <Tooltip text={flag.muted ? "Unmute" : "Mute"} align="right">
            <button
              type="button"
              className={`os-btn os-btn--muted flags-tool__mute${flag.muted ? " is-muted" : ""}`}
              aria-label={flag.muted ? "Unmute" : "Mute"}
              data-flag-mute={flag.muted ? "muted" : "mute"}
              onClick={() => {
                store.toggleMute(flag);
              }}
            >
              {flag.muted ? "muted" : "mute"}
            </button>
          </Tooltip>
        </div>
      ))}
    </div>
  );
}

export const flagsTool: ToolEntry = {
  key: "flags",
  side: "left",
  render: (context) => <FlagsTool context={context} />,
};
