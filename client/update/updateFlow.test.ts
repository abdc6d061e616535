import { describe, expect, it, vi } from "vitest";
import {
  createProgressCounter,
  createUpdateStore,
  progressBar,
  progressLine,
  RESTART_NOTICE_MS,
  type DownloadEvent,
  type UpdateHost,
  type UpdateObject,
} from "./updateFlow.ts";
import { updateRow } from "./useUpdateOffer.ts";

const UPDATE: UpdateObject = {
  rid: 1,
  currentVersion: "0.1.30",
  version: "0.1.31",
  date: null,
  body: "",
  rawJson: {},
};

function fakeHost(events: DownloadEvent[], overrides: Partial<UpdateHost> = {}) {
  const host: UpdateHost = {
    check: vi.fn(() => Promise.resolve(UPDATE)),
    downloadAndInstall: vi.fn((_u: UpdateObject, onEvent: (e: DownloadEvent) => void) => {
      events.forEach(onEvent);
      return Promise.resolve();
    }),
    restart: vi.fn(() => Promise.resolve()),
    ...overrides,
  };
  return { host };
}

const noWait = () => Promise.resolve();

const started = (contentLength?: number): DownloadEvent => ({
  event: "Started",
  data: contentLength === undefined ? {} : { contentLength },
});
const chunk = (chunkLength: number): DownloadEvent => ({
  event: "Progress",
  data: { chunkLength },
});

describe("progressBar", () => {
  it.each([
    [0, "[--------------------] 0%"],
    [33, "[███████-------------] 33%"],
    [67, "[█████████████-------] 67%"],
    [2, "[--------------------] 2%"],
    [3, "[█-------------------] 3%"],
    [100, "[████████████████████] 100%"],
  ])("%i%% reads %s", (percent, text) => {
    expect(progressBar(percent)).toBe(text);
  });

  it("gives way to the error", () => {
    expect(progressLine({ percent: 40, error: "no space" })).toBe("✗  no space");
  });
});

describe("createProgressCounter", () => {
  it("gives 33, 67 and 100 for three 1000-byte chunks of 3000", () => {
    const count = createProgressCounter();
    const seen = [
      started(3000),
      chunk(1000),
      chunk(1000),
      chunk(1000),
      { event: "Finished" } as const,
    ].map(count);
    expect(seen).toEqual([null, 33, 67, 100, null]);
  });

  it("gives nothing without a content length", () => {
    const count = createProgressCounter();
    expect([started(), chunk(500), chunk(500)].map(count)).toEqual([null, null, null]);
  });
});

describe("update store", () => {
  it("keeps the update a check found, and nothing after a failed check", async () => {
    const found = createUpdateStore(fakeHost([]).host);
    await found.check();
    expect(found.getState().update).toEqual(UPDATE);

    const failed = createUpdateStore(
      fakeHost([], { check: () => Promise.reject(new Error("unreachable")) }).host,
    );
    await failed.check();
    expect(failed.getState().update).toBeNull();
  });

  it("does nothing when asked to install without an update", async () => {
    const { host } = fakeHost([], { check: () => Promise.resolve(null) });
    const store = createUpdateStore(host);
    await store.check();
    await store.install();
    expect(host.downloadAndInstall).not.toHaveBeenCalled();
    expect(store.getState().overlay).toBe(false);
  });

  it("shows the percentages while installing, then restarts", async () => {
    const { host } = fakeHost([started(3000), chunk(1000), chunk(1000), chunk(1000)]);
    const store = createUpdateStore(host, noWait);
    const percents: number[] = [];
    store.subscribe(() => percents.push(store.getState().percent));
    await store.check();
    await store.install();
    expect(percents).toEqual([0, 0, 33, 67, 100, 100]);
    expect(store.getState()).toMatchObject({ installing: true, overlay: true, error: null });
    expect(host.restart).toHaveBeenCalledOnce();
  });

  it("announces the restart for a second before restarting, and keeps the overlay", async () => {
    const { host } = fakeHost([started(10), chunk(10)]);
    let release: () => void = () => undefined;
    const waits: number[] = [];
    const store = createUpdateStore(host, (ms) => {
      waits.push(ms);
      return new Promise<void>((resolve) => {
        release = resolve;
      });
    });
    await store.check();
    const installing = store.install();
    await vi.waitFor(() => {
      expect(store.getState().restarting).toBe(true);
    });
    expect(progressLine(store.getState())).toBe("Restarting to finish the update…");
    expect(store.getState().overlay).toBe(true);
    expect(waits).toEqual([RESTART_NOTICE_MS]);
    expect(RESTART_NOTICE_MS).toBeGreaterThanOrEqual(1000);
    expect(host.restart).not.toHaveBeenCalled();
    release();
    await installing;
    expect(host.restart).toHaveBeenCalledOnce();
  });

  it("stays at 0 % without a content length", async () => {
    const { host } = fakeHost([started(), chunk(1000), chunk(2000)]);
    const store = createUpdateStore(host, noWait);
    await store.check();
    await store.install();
    expect(store.getState().percent).toBe(0);
    expect(host.restart).toHaveBeenCalledOnce();
  });

  it("shows a failed install's error, does not restart, and closes on request", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { host } = fakeHost([], {
      // The host rejects with plain strings.
      // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
      downloadAndInstall: () => Promise.reject("The update was not installed: bad signature"),
    });
    const store = createUpdateStore(host);
    await store.check();
    await store.install();
    expect(store.getState()).toMatchObject({
      installing: false,
      overlay: true,
      error: "The update was not installed: bad signature",
    });
    expect(host.restart).not.toHaveBeenCalled();
    store.dismissError();
    expect(store.getState()).toMatchObject({ overlay: false, error: null, update: UPDATE });
  });
});

describe("an install the package manager owns", () => {
  it.each([
    { installKind: undefined, pkg: undefined, row: "install", canSave: false },
    { installKind: "self", pkg: true, row: "install", canSave: false },
    { installKind: "package", pkg: false, row: "managed", canSave: false },
    { installKind: "package", pkg: true, row: "managed", canSave: true },
  ] as const)("$installKind install, package offered: $pkg -> $row row", async (c) => {
    const update: UpdateObject = { ...UPDATE, installKind: c.installKind, package: c.pkg };
    const { host } = fakeHost([], { check: vi.fn(() => Promise.resolve(update)) });
    const store = createUpdateStore(host, noWait);
    await store.check();
    const offer = {
      ...store.getState(),
      start: () => void store.install(),
      dismissError: store.dismissError,
      savePackage: () => void store.savePackage(),
    };
    const row = updateRow(offer);
    expect(row?.kind).toBe(c.row);
    if (row?.kind === "managed") {
      expect(row.text).toBe("Updates come from your system's package manager");
      expect(row.save !== null).toBe(c.canSave);
    }
  });

  it("never downloads or installs itself, and saves the package for an administrator", async () => {
    const update: UpdateObject = { ...UPDATE, installKind: "package", package: true };
    const savePackage = vi.fn(() => Promise.resolve("/home/ada/Downloads/vantle_0.1.31_amd64.deb"));
    const { host } = fakeHost([], { check: vi.fn(() => Promise.resolve(update)), savePackage });
    const store = createUpdateStore(host, noWait);
    await store.check();
    await store.install();
    expect(host.downloadAndInstall).not.toHaveBeenCalled();
    expect(store.getState().overlay).toBe(false);
    await store.savePackage();
    expect(savePackage).toHaveBeenCalledWith(update);
    expect(store.getState().packageNote).toBe(
      "Saved to /home/ada/Downloads/vantle_0.1.31_amd64.deb",
    );
    savePackage.mockRejectedValueOnce("The package was not saved: the download ended early");
    await store.savePackage();
    expect(store.getState()).toMatchObject({
      packageSaving: false,
      packageNote: "The package was not saved: the download ended early",
    });
  });
});
