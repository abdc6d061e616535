// The tree navigator: the trail, the items of the current level (or the
// upload rows at the intake level) and the footer that starts an import.

import { forwardRef, useEffect, useImperativeHandle, useState, useSyncExternalStore } from "react";
import { UploadRowCard } from "../upload/UploadRowCard.tsx";
import type { UploadRow } from "../upload/rows.ts";
import { createLevelLoads } from "./levelLoads.ts";
import { INTAKE_ID, isTable, itemId, itemTitle, readinessTag, type LoomItem } from "./loom.ts";
import { currentLevel, cutTrail, entryOf, type Trail } from "./trail.ts";

export const EXECUTE_FUNCTION_EVENT = "socket:executeFunction";

export interface TreeListHandle {
  navigateTo(id: string, title: string): void;
  reset(): void;
}

export interface TreeListProps {
  list: (levelId: string | null) => Promise<LoomItem[]>;
  uploadRows: readonly UploadRow[];
  activeTableId: string | null;
  onTable: (item: LoomItem) => void;
  onZone: (item: LoomItem) => void;
  onNewImport: () => void;
}

function ReadinessTag({ score }: { score: unknown }) {
  const tag = readinessTag(score);
  return tag && <span className={`os-tag ${tag.className}`}>{tag.text}</span>;
}

export const TreeList = forwardRef<TreeListHandle, TreeListProps>(function TreeList(
  { list, uploadRows, activeTableId, onTable, onZone, onNewImport },
  ref,
) {
  const [loads] = useState(() =>
    createLevelLoads(list, (prefix, error) => {
      console.error(prefix, error);
    }),
  );
  const { items, loading } = useSyncExternalStore(loads.subscribe, loads.state);
  const [trail, setTrail] = useState<Trail>([]);
  const level = currentLevel(trail);

  function show(next: Trail) {
    setTrail(next);
    void loads.load(currentLevel(next));
  }

  useImperativeHandle(ref, () => ({
    navigateTo(id, title) {
      show([{ id, title }]);
    },
    reset() {
      show([]);
    },
  }));

  useEffect(() => {
    void loads.load(null);
    return () => {
      loads.close();
    };
  }, [loads]);

  useEffect(() => {
    const reload = (event: Event) => {
      const detail = (event as CustomEvent<{ functionName?: unknown } | undefined>).detail;
      if (detail?.functionName === "initZones") void loads.load(level);
    };
    window.addEventListener(EXECUTE_FUNCTION_EVENT, reload);
    return () => {
      window.removeEventListener(EXECUTE_FUNCTION_EVENT, reload);
    };
  }, [loads, level]);

  function choose(item: LoomItem) {
    if (isTable(item)) onTable(item);
    else {
      onZone(item);
      show([...trail, entryOf(item)]);
    }
  }

  const atIntake = level === INTAKE_ID;
  const empty = atIntake ? uploadRows.length === 0 : items.length === 0;

  return (
    <nav className="intake-tree" data-testid="tree-list">
      <div className="intake-tree__trail" data-testid="tree-trail">
        <button
          type="button"
          className="intake-tree__crumb"
          disabled={trail.length === 0}
          onClick={() => {
            show([]);
          }}
        >
          ALL MODELS
        </button>
        {trail.map((entry, index) => (
          <button
            key={entry.id}
            type="button"
            className="intake-tree__crumb"
            disabled={index === trail.length - 1}
            onClick={() => {
              show(cutTrail(trail, index));
            }}
          >
            {entry.title}
            <ReadinessTag score={entry.score} />
          </button>
        ))}
      </div>
      <div className="intake-tree__items">
        {/* Upload rows stay while the intake level reloads (a push after each file). */}
        {loading && !(atIntake && uploadRows.length > 0) ? (
          <div className="intake-tree__note">Loading…</div>
        ) : empty ? (
          <div className="intake-tree__note">No items here</div>
        ) : atIntake ? (
          uploadRows.map((row) => <UploadRowCard key={row.id} row={row} />)
        ) : (
          items.map((item) => (
            <button
              key={itemId(item)}
              type="button"
              data-testid="tree-item"
              className={`intake-tree__item${itemId(item) === activeTableId ? " intake-tree__item--active" : ""}`}
              onClick={() => {
                choose(item);
              }}
            >
              <span className="os-tag">{itemTitle(item)}</span>
              <ReadinessTag score={item.loom_readiness_score} />
            </button>
          ))
        )}
      </div>
      <button type="button" className="intake-tree__footer" onClick={onNewImport}>
        <span aria-hidden="true">+</span> DROP FILE
      </button>
    </nav>
  );
});
