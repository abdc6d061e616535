// The lookup view: the data column (the lookup in its view style) beside
// none, one or two dock columns, with resize handles between them. Widths
// come from and go back to local storage; a drag moves them at most once
// per display frame through a style variable, and stores them on release.

import {
  lazy,
  Suspense,
  useCallback,
  useEffect,
  useRef,
  useState,
  type CSSProperties,
} from "react";
import { ZoneTree } from "../../collab/index.ts";
import { clientStorage, type ClientStorage } from "../../client/storage/index.ts";
import { useConfigSelector, useConfigStore } from "../config/ConfigProvider.tsx";
import type { HitDoc } from "../config/types.ts";
import { readCreatedId } from "../decode/record.ts";
import type { PlacementState } from "../placement/types.ts";
import { useWorkSpaceActions, useWorkSpaceState } from "../placement/WorkSpaceProvider.tsx";
import { MapBoundary } from "../map/MapBoundary.tsx";
import { DockPane } from "./DockPane.tsx";
import { ResizeIcon } from "./icons.tsx";
import {
  clampWidth,
  DATA_LEFT_WIDTH_KEY,
  DEFAULT_DATA_LEFT_WIDTH,
  DEFAULT_DOCK_RIGHT_WIDTH,
  DOCK_RIGHT_WIDTH_KEY,
  isDataCompact,
  layoutCapacity,
  leftMaxWidth,
  readStoredWidth,
  rightMaxWidth,
  storeWidth,
} from "./layout.ts";
import { LookupTable, ToolbarMenu } from "./LookupTable.tsx";
import "./lookup.css";

// The map and its renderer load the first time a lookup is shown as a map.
const WorkMap = lazy(() => import("../map/WorkMap.tsx"));

const selectCapacity = (state: PlacementState) => state.dockCapacity;
const selectLeft = (state: PlacementState) => state.dockLeft;
const selectRight = (state: PlacementState) => state.dockRight;

/**
 * The new-record steps: one request at a time; the server makes (or finds)
 * the record and the document opens docked or floating. The record is of
 * the current lookup's entity unless `forEntity` names another.
 */
export function useNewRecord(): (template?: Record<string, unknown>, forEntity?: string) => void {
  const { postFetch } = useConfigStore();
  const { cascadeOpen } = useWorkSpaceActions();
  const current = useConfigSelector((s) => s.lookupDoc.lookup_entity);
  const busy = useRef(false);
  return useCallback(
    (template, forEntity) => {
      const entity = forEntity ?? current;
      if (busy.current || entity === undefined || entity === "") return;
      busy.current = true;
      postFetch("api/crudFetchId", { document: template, entity })
        .then((answer) => {
          const id = readCreatedId(answer);
          if (id !== null) cascadeOpen(entity, id);
        })
        .catch((error: unknown) => {
          console.error("VantleView handleNew:", error);
        })
        .finally(() => {
          busy.current = false;
        });
    },
    [postFetch, cascadeOpen, current],
  );
}

type Drag =
  | { side: "left"; startX: number; startWidth: number; max: number }
  | { side: "right"; startX: number; startWidth: number; max: number };

export function LookupView({ storage = clientStorage }: { storage?: ClientStorage }) {
  const capacity = layoutCapacity(useWorkSpaceState(selectCapacity));
  const dockLeft = useWorkSpaceState(selectLeft);
  const dockRight = useWorkSpaceState(selectRight);
  const { cascadeOpen } = useWorkSpaceActions();
  const entity = useConfigSelector((s) => s.lookupDoc.lookup_entity);
  const viewStyle = useConfigSelector((s) => s.currentViewStyle);
  const { postFetch } = useConfigStore();

  const [leftWidth, setLeftWidth] = useState(() =>
    readStoredWidth(storage, DATA_LEFT_WIDTH_KEY, DEFAULT_DATA_LEFT_WIDTH),
  );
  const [rightWidth, setRightWidth] = useState(() =>
    readStoredWidth(storage, DOCK_RIGHT_WIDTH_KEY, DEFAULT_DOCK_RIGHT_WIDTH),
  );
  const [compact, setCompact] = useState(false);

  const view = useRef<HTMLDivElement>(null);
  const data = useRef<HTMLDivElement>(null);
  const centre = useRef<HTMLDivElement>(null);
  const right = useRef<HTMLDivElement>(null);
  const drag = useRef<Drag | null>(null);

  const measureCompact = useCallback(() => {
    const width = data.current?.getBoundingClientRect().width ?? null;
    setCompact(isDataCompact(capacity, width));
  }, [capacity]);

  // The data column's width decides compact mode; measure it whenever it changes.
  useEffect(() => {
    measureCompact();
    const element = data.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measureCompact);
    observer.observe(element);
    return () => {
      observer.disconnect();
    };
  }, [measureCompact]);

  const startDrag = (side: "left" | "right", startX: number) => {
    const viewWidth = view.current?.getBoundingClientRect().width ?? 0;
    if (side === "left") {
      const startWidth = data.current?.getBoundingClientRect().width ?? leftWidth;
      drag.current = {
        side,
        startX,
        startWidth,
        max: leftMaxWidth(viewWidth, capacity, rightWidth),
      };
    } else {
      const centreWidth = centre.current?.getBoundingClientRect().width;
      const startWidth = right.current?.getBoundingClientRect().width ?? rightWidth;
      drag.current = {
        side,
        startX,
        startWidth,
        max: rightMaxWidth(centreWidth || null, startWidth),
      };
    }
    let frame = 0;
    let latestX = startX;
    const widthAt = (x: number): number => {
      const current = drag.current;
      if (!current) return 0;
      const moved = current.side === "left" ? x - current.startX : current.startX - x;
      return clampWidth(current.startWidth + moved, current.max);
    };
    const apply = (x: number) => {
      const current = drag.current;
      if (!current) return;
      const width = widthAt(x);
      if (current.side === "left") {
        view.current?.style.setProperty("--tile-left-width", `${width}px`);
      } else if (right.current) {
        right.current.style.width = `${width}px`;
      }
      measureCompact();
    };
    const onMove = (event: MouseEvent) => {
      latestX = event.clientX;
      if (frame !== 0) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        apply(latestX);
      });
    };
    const onUp = (event: MouseEvent) => {
      if (frame !== 0) cancelAnimationFrame(frame);
      apply(event.clientX);
      const current = drag.current;
      const width = widthAt(event.clientX);
      drag.current = null;
      document.body.style.cursor = "";
      document.body.style.userSelect = "";
      document.body.style.removeProperty("-webkit-user-select");
      window.removeEventListener("mousemove", onMove);
      window.removeEventListener("mouseup", onUp);
      if (current?.side === "left") {
        setLeftWidth(width);
        storeWidth(storage, DATA_LEFT_WIDTH_KEY, width);
      } else if (current) {
        setRightWidth(width);
        storeWidth(storage, DOCK_RIGHT_WIDTH_KEY, width);
      }
    };
    document.body.style.cursor = "col-resize";
    document.body.style.userSelect = "none";
    document.body.style.setProperty("-webkit-user-select", "none");
    window.addEventListener("mousemove", onMove);
    window.addEventListener("mouseup", onUp);
  };

  const newRecord = useNewRecord();
  const onNew = useCallback(() => {
    newRecord();
  }, [newRecord]);
  const onRowChosen = useCallback(
    (row: HitDoc) => {
      cascadeOpen(entity !== undefined && entity !== "" ? entity : "generic", row._id);
    },
    [cascadeOpen, entity],
  );

  const classes = ["tile-view", `tile-view--cap-${capacity}`];
  if (compact) classes.push("tile-view--data-compact");
  const style = { "--tile-left-width": `${leftWidth}px` } as CSSProperties;

  return (
    <div className={classes.join(" ")} ref={view} style={style} data-testid="lookup-view">
      <div className="tile-view__data" ref={data}>
        {viewStyle === "map_view" ? (
          <MapBoundary>
            <Suspense fallback={null}>
              <WorkMap />
            </Suspense>
          </MapBoundary>
        ) : viewStyle === "tree_view" ? (
          <ZoneTree
            postFetch={postFetch}
            openRecord={cascadeOpen}
            newRecord={newRecord}
            activeId={dockLeft?.documentId ?? null}
            toolbar={<ToolbarMenu />}
          />
        ) : (
          <LookupTable onRowChosen={onRowChosen} onNew={onNew} />
        )}
        {compact && (
          <div className="tile-view__compact" aria-hidden="true">
            <ResizeIcon />
          </div>
        )}
      </div>
      {capacity > 0 && (
        <div
          className="tile-view__handle"
          role="separator"
          aria-orientation="vertical"
          onMouseDown={(event) => {
            event.preventDefault();
            startDrag("left", event.clientX);
          }}
        />
      )}
      {capacity > 0 && (
        <div className="tile-view__dock tile-view__dock--centre" ref={centre}>
          <DockPane side="left" entry={dockLeft} />
        </div>
      )}
      {capacity === 2 && (
        <div
          className="tile-view__handle"
          role="separator"
          aria-orientation="vertical"
          onMouseDown={(event) => {
            event.preventDefault();
            startDrag("right", event.clientX);
          }}
        />
      )}
      {capacity === 2 && (
        <div
          className="tile-view__dock tile-view__dock--right"
          ref={right}
          style={{ width: rightWidth }}
        >
          <DockPane side="right" entry={dockRight} />
        </div>
      )}
    </div>
  );
}
