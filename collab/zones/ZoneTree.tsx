// The zone tree of a lookup in the tree view style: the trail from
// "ALL ZONES" to the current zone, the zones under it as cards, and
// "ADD ZONE". The server's `initZones` request reloads the current level.

import { useEffect, useMemo, useSyncExternalStore, type ReactNode } from "react";
import type { PostFetch } from "../../client/request/request.ts";
import { createZoneTree, type Zone } from "./zoneTree.ts";
import "./zones.css";

/** The window event of a server's request to run a named client function. */
export const EXECUTE_FUNCTION_EVENT = "socket:executeFunction";

export interface ZoneTreeProps {
  postFetch: PostFetch;
  /** Opens a record (the lookup's open routine). */
  openRecord: (entity: string, id: string) => void;
  /** Asks for a new record with these defaults (the lookup's new-record routine). */
  newRecord: (defaults?: Record<string, string>) => void;
  /** The record shown in the left dock: its zone's card is marked. */
  activeId: string | null;
  /** Drawn above the trail (the lookup's menu). */
  toolbar?: ReactNode;
  /** Where the realtime window events are raised. */
  events?: EventTarget;
}

function functionNameOf(event: Event): string | null {
  const detail = (event as CustomEvent<unknown>).detail;
  if (detail === null || typeof detail !== "object") return null;
  const name = (detail as Record<string, unknown>).functionName;
  return typeof name === "string" ? name : null;
}

export function ZoneTree({
  postFetch,
  openRecord,
  newRecord,
  activeId,
  toolbar,
  events = window,
}: ZoneTreeProps) {
  const tree = useMemo(() => createZoneTree({ postFetch }), [postFetch]);
  const { trail, zones, loading } = useSyncExternalStore(tree.subscribe, tree.getState);

  useEffect(() => {
    tree.show();
    const onExecute = (event: Event) => {
      const name = functionNameOf(event);
      if (name !== null) tree.executeFunction(name);
    };
    events.addEventListener(EXECUTE_FUNCTION_EVENT, onExecute);
    return () => {
      events.removeEventListener(EXECUTE_FUNCTION_EVENT, onExecute);
      tree.hide();
    };
  }, [tree, events]);

  const openZone = (zone: Zone) => {
    openRecord("zone", zone._id);
  };

  return (
    <div className="zone-tree" data-testid="zone-tree">
      {toolbar !== undefined && <div className="zone-tree__toolbar">{toolbar}</div>}
      <div className="zone-tree__trail">
        <button
          type="button"
          className="zone-tree__crumb"
          data-zone-crumb="all"
          disabled={trail.length === 0}
          onClick={() => {
            tree.clickTrail("all");
          }}
        >
          ALL ZONES
        </button>
        {trail.map((zone, index) => (
          <span key={zone._id} className="zone-tree__step">
            <span className="zone-tree__sep">/</span>
            <button
              type="button"
              className="zone-tree__crumb"
              data-zone-crumb={zone._id}
              disabled={index === trail.length - 1}
              onClick={() => {
                tree.clickTrail(index);
              }}
            >
              {zone.zone_title}
            </button>
            <OpenButton
              title={zone.zone_title}
              onOpen={() => {
                openZone(zone);
              }}
            />
          </span>
        ))}
      </div>
      <div className="zone-tree__cards">
        {loading && <div className="zone-tree__note">Loading…</div>}
        {!loading && zones.length === 0 && <div className="zone-tree__note">No zones here</div>}
        {zones.map((zone) => (
          <div
            key={zone._id}
            role="button"
            tabIndex={0}
            className={[
              "tile-card",
              "zone-tree__card",
              zone._id === activeId ? "tile-card--active" : "",
            ]
              .filter(Boolean)
              .join(" ")}
            data-zone-id={zone._id}
            onClick={() => {
              tree.enter(zone);
            }}
            onKeyDown={(event) => {
              if (event.key === "Enter") tree.enter(zone);
            }}
          >
            <div className="zone-tree__card-head">
              <span className="os-tag zone-tree__title">{zone.zone_title}</span>
              <OpenButton
                title={zone.zone_title}
                onOpen={() => {
                  openZone(zone);
                }}
              />
            </div>
            <div className="zone-tree__code">{zone.zone_code}</div>
          </div>
        ))}
        <button
          type="button"
          className="tile-card zone-tree__add"
          data-zone-add="true"
          onClick={() => {
            newRecord(tree.newZoneDefaults());
          }}
        >
          <PlusIcon />
          ADD ZONE
        </button>
      </div>
    </div>
  );
}

function OpenButton({ title, onOpen }: { title: string; onOpen: () => void }) {
  return (
    <button
      type="button"
      className="zone-tree__open"
      aria-label={`Open ${title}`}
      data-zone-open="true"
      onClick={(event) => {
        event.stopPropagation();
        onOpen();
      }}
    >
      <svg width="12" height="12" viewBox="0 0 12 12" aria-hidden="true">
        <path d="M4 2h6v6M10 2 3 9" fill="none" stroke="currentColor" strokeWidth="1.5" />
      </svg>
    </button>
  );
}

function PlusIcon() {
  return (
    <svg width="12" height="12" viewBox="0 0 12 12" aria-hidden="true">
      <path d="M6 1v10M1 6h10" fill="none" stroke="currentColor" strokeWidth="1.5" />
    </svg>
  );
}
