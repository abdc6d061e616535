// The system dashboard: the categories on the left, the chosen category's
// page in the middle, and its side panel in a right column whose width the
// handle between them changes (stored on release). It keeps its data while
// it is shown; a new dashboard fetches again.

import { useEffect, useState } from "react";
import type { PostFetch } from "../request/request.ts";
import { ActivityMain, StaffPanel } from "./ActivityPage.tsx";
import { BackupsMain } from "./BackupsPage.tsx";
import { useRightColumnWidth } from "../ui/rightColumn.ts";
import { CATEGORIES, RIGHT_WIDTH_KEY, type CategoryId } from "./categories.ts";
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

export function SystemDashboard({ postFetch, storage }: SystemDashboardProps) {
  const [store] = useState(() => createDashboardStore({ postFetch, storage }));
  useEffect(() => {
    store.open();
    return () => {
      store.dispose();
    };
  }, [store]);
  const category = useDashboard(store, (state) => state.category);
  const { width, onPointerDown } = useRightColumnWidth(storage, RIGHT_WIDTH_KEY, "sys-resizing");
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
