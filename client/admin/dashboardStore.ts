// The dashboard's state and its fetches, without React. Choosing a category
// fetches what it shows; each fetch has its own loading mark, set before the
// request and cleared when its latest request ends (an answer overtaken by a
// later request of the same kind is dropped). The resources and summary are
// emptied before their requests; every other list keeps its value when a
// request fails, and a page number changes only when its page has arrived.
// The request client shows every failure itself, so failures are only
// swallowed here. Nothing is fetched by time.

import type { PostFetch } from "../request/request.ts";
import { CATEGORY_KEY, parseCategory, type CategoryId } from "./categories.ts";
import {
  decodeBackups,
  decodeDrive,
  decodeResources,
  decodeSnapshots,
  decodeStaff,
  decodeSummary,
  type BackupsPage,
  type DriveState,
  type SnapshotsPage,
  type StaffMember,
  type SystemResources,
  type SystemSummary,
} from "./decode.ts";
import { mountButton, type DriveAction } from "./drive.ts";

export interface DashboardState {
  category: CategoryId;
  resources: SystemResources | null;
  resourcesLoading: boolean;
  summary: SystemSummary | null;
  summaryLoading: boolean;
  backups: BackupsPage | null;
  backupsPage: number;
  backupsLoading: boolean;
  snapshots: SnapshotsPage | null;
  snapshotsPage: number;
  snapshotsLoading: boolean;
  staff: StaffMember[] | null;
  staffLoading: boolean;
  drive: DriveState | null;
  driveLoading: boolean;
  driveAction: DriveAction;
}

/** The part of the client storage the dashboard uses. */
export interface CategoryStorage {
  read: (key: string) => string | null;
  write: (key: string, value: string) => boolean;
}

export interface DashboardStore {
  getState: () => DashboardState;
  subscribe: (listener: () => void) => () => void;
  /** Fetches for the category shown; also after `dispose` (a remount). */
  open: () => void;
  /** Shows a category, stores it and fetches for it. */
  choose: (category: CategoryId) => void;
  backupsPageTo: (page: number) => Promise<void>;
  snapshotsPageTo: (page: number) => Promise<void>;
  /**
   * Mounts an unmounted drive or unmounts a mounted one, then reads the drive
   * again. Sends nothing while an action runs or before a drive state is known.
   */
  toggleMount: () => Promise<void>;
  /** Drops the answers of every request sent so far and changes nothing until `open`. */
  dispose: () => void;
}

type Kind = "resources" | "summary" | "backups" | "snapshots" | "staff" | "drive";

export function createDashboardStore(deps: {
  postFetch: PostFetch;
  storage: CategoryStorage;
}): DashboardStore {
  const { postFetch, storage } = deps;
  let state: DashboardState = {
    category: parseCategory(storage.read(CATEGORY_KEY)),
    resources: null,
    resourcesLoading: false,
    summary: null,
    summaryLoading: false,
    backups: null,
    backupsPage: 1,
    backupsLoading: false,
    snapshots: null,
    snapshotsPage: 1,
    snapshotsLoading: false,
    staff: null,
    staffLoading: false,
    drive: null,
    driveLoading: false,
    driveAction: null,
  };
  const listeners = new Set<() => void>();
  const latest: Record<Kind, number> = {
    resources: 0,
    summary: 0,
    backups: 0,
    snapshots: 0,
    staff: 0,
    drive: 0,
  };
  let disposed = false;

  function set(patch: Partial<DashboardState>): void {
    if (disposed) return;
    state = { ...state, ...patch };
    for (const listener of [...listeners]) listener();
  }

  function loadingKey(kind: Kind): keyof DashboardState & `${Kind}Loading` {
    return `${kind}Loading`;
  }

  /** One fetch of `kind`: its answer is applied only while it is the latest. */
  async function load(
    kind: Kind,
    path: string,
    body: unknown,
    apply: (answer: unknown) => Partial<DashboardState>,
    before: Partial<DashboardState> = {},
  ): Promise<void> {
    const ticket = ++latest[kind];
    const current = () => !disposed && ticket === latest[kind];
    set({ ...before, [loadingKey(kind)]: true });
    try {
      const answer = await postFetch(path, body);
      if (current()) set(apply(answer));
    } catch {
      // The request client has shown the failure; the previous value stays.
    } finally {
      if (current()) set({ [loadingKey(kind)]: false });
    }
  }

  const fetchBackups = (page: number) =>
    load("backups", "api/systemBackupsFetch", { page }, (answer) => ({
      backups: decodeBackups(answer),
      backupsPage: page,
    }));
  const fetchSnapshots = (page: number) =>
    load("snapshots", "api/systemSnapshotsFetch", { page }, (answer) => ({
      snapshots: decodeSnapshots(answer),
      snapshotsPage: page,
    }));
  const fetchDrive = () =>
    load("drive", "api/systemDriveFetch", {}, (answer) => {
      const drive = decodeDrive(answer);
      return drive ? { drive } : {};
    });

  function fetchCategory(category: CategoryId): void {
    switch (category) {
      case "resources":
        void load(
          "resources",
          "api/systemResourcesFetch",
          {},
          (answer) => ({ resources: decodeResources(answer) }),
          { resources: null },
        );
        void load(
          "summary",
          "api/systemSummaryFetch",
          {},
          (answer) => ({ summary: decodeSummary(answer) }),
          { summary: null },
        );
        break;
      case "backups":
        void fetchBackups(1);
        void fetchDrive();
        break;
      case "activity":
        void fetchSnapshots(1);
        void load("staff", "api/systemStaffFetch", {}, (answer) => ({
          staff: decodeStaff(answer),
        }));
        break;
    }
  }

  return {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    open() {
      disposed = false;
      fetchCategory(state.category);
    },
    choose(category) {
      set({ category });
      storage.write(CATEGORY_KEY, category);
      fetchCategory(category);
    },
    backupsPageTo: fetchBackups,
    snapshotsPageTo: fetchSnapshots,
    async toggleMount() {
      const { drive, driveAction } = state;
      if (driveAction !== null || drive === null) return;
      const action = mountButton(null, drive.mounted).action ?? "mount";
      set({ driveAction: action === "mount" ? "mounting" : "unmounting" });
      try {
        await postFetch("api/driveMountAction", { action });
      } catch {
        set({ driveAction: null });
        return;
      }
      await fetchDrive();
      set({ driveAction: null });
    },
    dispose() {
      disposed = true;
      for (const kind of Object.keys(latest) as Kind[]) latest[kind] += 1;
    },
  };
}
