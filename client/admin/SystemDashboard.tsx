// The system dashboard: the categories on the left, the chosen category's
// page in the middle, and its side panel in a right column whose width the
// handle between them changes (stored on release). It keeps its data while
// it is shown; a new dashboard fetches again.

import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import type { PostFetch } from "../request/request.ts";
import { ActivityMain, StaffPanel } from "./ActivityPage.tsx";
import { BackupsMain } from "./BackupsPage.tsx";
import {
  CATEGORIES,
  draggedWidth,
  parseRightWidth,
  RIGHT_WIDTH_KEY,
  type CategoryId,
} from "./categories.ts";
import {
  createDashboardStore,
  type CategoryStorage,
  type DashboardStore,
} from "./dashboardStore.ts";
import { DrivePanel } from "./DrivePanel.tsx";
import { ResourcesMain, ResourcesSide } from "./ResourcesPage.tsx";
import { useDashboard } from "./useDashboard.ts";
import "./admin.css";

export interface SystemDashboardProps {
  /** The request function of the administration surface. */
  postFetch: PostFetch;
  storage: CategoryStorage;
}

function CategoryList({ store }: { store: DashboardStore }) {
  const chosen = useDashboard(store, (state) => state.category);
  return (
    <nav className="sys-categories" data-testid="sys-categories">
      {CATEGORIES.map((category) => (
        <button
          key={category.id}
          type="button"
          className={`os-box sys-category${category.id === chosen ? " is-chosen" : ""}`}
          data-category={category.id}
          aria-pressed={category.id === chosen}
          onClick={() => {
            store.choose(category.id);
          }}
        >
          <span className="os-tag">{category.label}</span>
        </button>
      ))}
    </nav>
  );
}

const MAIN: Record<CategoryId, (props: { store: DashboardStore }) => React.JSX.Element> = {
  resources: ResourcesMain,
  backups: BackupsMain,
  activity: ActivityMain,
};

const SIDE: Record<CategoryId, (props: { store: DashboardStore }) => React.JSX.Element | null> = {
  resources: ResourcesSide,
  backups: DrivePanel,
  activity: StaffPanel,
};

/** The right column's width and the handle's press, which drags it. */
function useRightWidth(storage: CategoryStorage) {
  const [width, setWidth] = useState(() => parseRightWidth(storage.read(RIGHT_WIDTH_KEY)));
  const stop = useRef<(() => void) | null>(null);
  useEffect(() => () => stop.current?.(), []);

  function onPointerDown(event: ReactPointerEvent) {
    event.preventDefault();
    const startX = event.clientX;
    const startWidth = width;
    let current = width;
    const root = document.documentElement;
    root.classList.add("sys-resizing");
    const move = (e: PointerEvent) => {
      current = draggedWidth(startWidth, startX, e.clientX);
      setWidth(current);
    };
    const end = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
      root.classList.remove("sys-resizing");
      stop.current = null;
    };
    const up = () => {
      end();
      try {
        storage.write(RIGHT_WIDTH_KEY, String(current));
      } catch {
        // A width that cannot be stored is kept for this view only.
      }
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
    stop.current = end;
  }

  return { width, onPointerDown };
}

export function SystemDashboard({ postFetch, storage }: SystemDashboardProps) {
  const [store] = useState(() => createDashboardStore({ postFetch, storage }));
  useEffect(() => {
    store.open();
    return () => {
      store.dispose();
    };
  }, [store]);
  const category = useDashboard(store, (state) => state.category);
  const { width, onPointerDown } = useRightWidth(storage);
  const Main = MAIN[category];
  const Side = SIDE[category];
  return (
    <div className="sys-dashboard" data-testid="sys-dashboard" data-category={category}>
      <CategoryList store={store} />
      <div className="sys-main" data-testid="sys-main">
        <Main store={store} />
      </div>
      <div
        className="sys-resize"
        data-testid="sys-resize"
        role="separator"
        aria-orientation="vertical"
        onPointerDown={onPointerDown}
      />
      <aside className="sys-side" data-testid="sys-side" style={{ width }}>
        <Side store={store} />
      </aside>
    </div>
  );
}
