import { describe, expect, it } from "vitest";
import { memoryStore } from "../storage/index.ts";
import { createDashboardStore } from "./dashboardStore.ts";

interface Call {
  path: string;
  body: unknown;
  resolve: (answer: unknown) => void;
  reject: (error: Error) => void;
}

/** A request function whose calls the test answers one by one. */
function fakeRequests() {
  const calls: Call[] = [];
  const postFetch = (path: string, body?: unknown) =>
    new Promise<unknown>((resolve, reject) => {
      calls.push({ path, body, resolve, reject });
    });
  const find = (path: string, from = 0) => {
    const call = calls.slice(from).find((c) => c.path === path);
    if (!call) throw new Error(`no request to ${path}`);
    return call;
  };
  return { calls, postFetch, find };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function setup(stored: Record<string, string> = {}) {
  const requests = fakeRequests();
  const backend = memoryStore(stored);
  const storage = {
    read: (key: string) => backend.getItem(key),
    write: (key: string, value: string) => {
      backend.setItem(key, value);
      return true;
    },
  };
  const store = createDashboardStore({ postFetch: requests.postFetch, storage });
  return { ...requests, store, backend };
}

const drive = (status: string, mounted: boolean) => ({ drive_data: { status, mounted } });

describe("choosing a category", () => {
  it.each([
    [
      {},
      "resources",
      [
        ["api/systemResourcesFetch", {}],
        ["api/systemSummaryFetch", {}],
      ],
    ],
    [
      { os_systems_menu: "backups" },
      "backups",
      [
        ["api/systemBackupsFetch", { page: 1 }],
        ["api/systemDriveFetch", {}],
      ],
    ],
    [
      { os_systems_menu: "activity" },
      "activity",
      [
        ["api/systemSnapshotsFetch", { page: 1 }],
        ["api/systemStaffFetch", {}],
      ],
    ],
  ])("opens on the stored category and fetches only for it (%o)", (stored, category, sent) => {
    const { store, calls } = setup(stored);
    store.open();
    expect(store.getState().category).toBe(category);
    expect(calls.map((c) => [c.path, c.body])).toEqual(sent);
  });

  it("stores the chosen category", () => {
    const { store, backend } = setup();
    store.choose("activity");
    expect(backend.getItem("os_systems_menu")).toBe("activity");
    expect(store.getState().category).toBe("activity");
  });

  it("empties the resources and summary before fetching, so a failure leaves them empty", async () => {
    const { store, calls, find } = setup();
    store.open();
    find("api/systemResourcesFetch").resolve({ system_data: {} });
    find("api/systemSummaryFetch").resolve({ system_data: {} });
    await settle();
    expect(store.getState().resources).not.toBeNull();
    store.choose("resources");
    expect(store.getState()).toMatchObject({
      resources: null,
      summary: null,
      resourcesLoading: true,
      summaryLoading: true,
    });
    find("api/systemResourcesFetch", 2).reject(new Error("down"));
    calls[3]?.resolve({ system_data: { host: { cpu: { cores: 8 } } } });
    await settle();
    expect(store.getState()).toMatchObject({ resources: null, resourcesLoading: false });
    expect(store.getState().summary?.cpuCores).toBe("8");
  });
});

describe("pages", () => {
  it("changes the page only when it has arrived and keeps the list after a failure", async () => {
    const { store, find, calls } = setup({ os_systems_menu: "backups" });
    store.open();
    find("api/systemBackupsFetch").resolve({ backup_docs: [{ _id: "b1" }], backup_total: 25 });
    await settle();
    void store.backupsPageTo(2);
    expect(store.getState()).toMatchObject({ backupsPage: 1, backupsLoading: true });
    calls[2]?.resolve({ backup_docs: [{ _id: "b11" }], backup_total: 25 });
    await settle();
    expect(store.getState().backupsPage).toBe(2);
    expect(store.getState().backups?.docs.map((d) => d._id)).toEqual(["b11"]);

    void store.backupsPageTo(3);
    calls[3]?.reject(new Error("down"));
    await settle();
    expect(store.getState()).toMatchObject({ backupsPage: 2, backupsLoading: false });
    expect(store.getState().backups?.docs.map((d) => d._id)).toEqual(["b11"]);
  });

  it("uses only the latest answer when pages are asked for quickly", async () => {
    const { store, calls } = setup({ os_systems_menu: "activity" });
    store.open();
    void store.snapshotsPageTo(2);
    void store.snapshotsPageTo(3);
    const [first, , second, third] = calls;
    third?.resolve({ snapshot_docs: [{ _id: "s3" }] });
    await settle();
    expect(store.getState()).toMatchObject({ snapshotsPage: 3, snapshotsLoading: false });
    second?.resolve({ snapshot_docs: [{ _id: "s2" }] });
    first?.resolve({ snapshot_docs: [{ _id: "s1" }] });
    await settle();
    expect(store.getState().snapshotsPage).toBe(3);
    expect(store.getState().snapshots?.docs.map((d) => d._id)).toEqual(["s3"]);
  });
});

describe("mount and unmount", () => {
  async function opened(state = drive("ready", true)) {
    const context = setup({ os_systems_menu: "backups" });
    context.store.open();
    context.find("api/systemDriveFetch").resolve(state);
    await settle();
    context.calls.length = 0;
    return context;
  }

  it("unmounts a mounted drive, then reads the drive state again", async () => {
    const { store, calls } = await opened();
    const done = store.toggleMount();
    expect(store.getState().driveAction).toBe("unmounting");
    expect(calls.map((c) => [c.path, c.body])).toEqual([
      ["api/driveMountAction", { action: "unmount" }],
    ]);
    calls[0]?.resolve({});
    await settle();
    expect(calls[1]?.path).toBe("api/systemDriveFetch");
    expect(store.getState().driveLoading).toBe(true);
    calls[1]?.resolve(drive("plugged_in_not_mounted", false));
    await done;
    expect(store.getState()).toMatchObject({ driveAction: null, driveLoading: false });
    expect(store.getState().drive).toMatchObject({
      status: "plugged_in_not_mounted",
      mounted: false,
    });
  });

  it("mounts an unmounted drive", async () => {
    const { store, calls } = await opened(drive("plugged_in_not_mounted", false));
    void store.toggleMount();
    expect(store.getState().driveAction).toBe("mounting");
    expect(calls[0]?.body).toEqual({ action: "mount" });
  });

  it("sends nothing while an action runs", async () => {
    const { store, calls } = await opened();
    void store.toggleMount();
    await store.toggleMount();
    await store.toggleMount();
    expect(calls).toHaveLength(1);
  });

  it("keeps the drive state after a failed action and does not read it again", async () => {
    const { store, calls } = await opened();
    const before = store.getState().drive;
    const done = store.toggleMount();
    calls[0]?.reject(new Error("A backup is being written"));
    await done;
    expect(calls).toHaveLength(1);
    expect(store.getState()).toMatchObject({ driveAction: null, drive: before });
  });

  it("sends nothing before a drive state is known", async () => {
    const { store, calls } = setup({ os_systems_menu: "resources" });
    await store.toggleMount();
    expect(calls).toHaveLength(0);
  });
});

describe("disposal", () => {
  it("drops answers that arrive after the dashboard has gone", async () => {
    const { store, find } = setup({ os_systems_menu: "backups" });
    store.open();
    store.dispose();
    find("api/systemDriveFetch").resolve(drive("ready", true));
    await settle();
    expect(store.getState()).toMatchObject({ drive: null, driveLoading: true });
  });

  it("fetches again when opened after disposal, using only the new answers", async () => {
    const { store, calls } = setup({ os_systems_menu: "backups" });
    store.open();
    store.dispose();
    store.open();
    calls[1]?.resolve(drive("missing", false));
    calls[3]?.resolve(drive("ready", true));
    await settle();
    expect(store.getState().drive?.status).toBe("ready");
    expect(store.getState().driveLoading).toBe(false);
  });
});
