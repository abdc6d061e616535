// @vitest-environment happy-dom

import { act, Suspense, type ReactNode } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { createClientStorage, memoryStore } from "../../client/storage/index.ts";
import { mountRoot, type TestRoot } from "../../client/testing/reactRoot.ts";
import { ConfigProvider } from "../config/ConfigProvider.tsx";
import { createConfigStore, type ConfigStore } from "../config/configStore.ts";
import { createPlacementStore, type PlacementStore } from "../placement/placementStore.ts";
import { WorkSpaceProvider } from "../placement/WorkSpaceProvider.tsx";
import { createWorkspaceRegistry } from "../workspace/registry.ts";
import { createFakeRenderer, type FakeMap, type FakeRenderer } from "./fakeRenderer.ts";
import { ACTIVE_SOURCE, CLUSTER_LAYER, LOC_LAYER, LOC_SOURCE } from "./layers.ts";
import { STILL_MS, type Timers } from "./loads.ts";
import { MapBoundary } from "./MapBoundary.tsx";
import { WorkMap } from "./WorkMap.tsx";

const point = (lng: number, lat: number) => ({ type: "Point", coordinates: [lng, lat] });
const LOCATIONS = [
  { _id: "loc-a", location_loc: point(-86.8, 35.9), location_company: "co-1" },
  { _id: "loc-b", location_loc: point(-86.7, 35.95) },
  { _id: "loc-c" },
];
const SETTINGS = { styleUrl: "http://127.0.0.1:9/map/style.json", token: "tok" };

/** Timers the test fires by hand. */
function heldTimers() {
  const pending = new Map<number, () => void>();
  let next = 1;
  const timers: Timers = {
    setTimeout(run) {
      pending.set(next, run);
      return next++;
    },
    clearTimeout(handle) {
      pending.delete(handle as number);
    },
  };
  return {
    timers,
    count: () => pending.size,
    fire() {
      const runs = [...pending.values()];
      pending.clear();
      for (const run of runs) run();
    },
  };
}

let mount: TestRoot;
beforeEach(() => {
  mount = mountRoot();
});

interface Setup {
  renderer: FakeRenderer;
  map: () => FakeMap;
  config: ConfigStore;
  placement: PlacementStore;
  clock: ReturnType<typeof heldTimers>;
  requests: { path: string; body: unknown }[];
  cascadeOpen: ReturnType<typeof vi.spyOn>;
  text: (css: string) => string | undefined;
  /** Fires the held still-timer and lets the answer arrive. */
  settle: () => Promise<void>;
}

async function setup(
  options: { failure?: Error; answer?: () => Promise<unknown> } = {},
): Promise<Setup> {
  const renderer = createFakeRenderer();
  if (options.failure) renderer.failure = options.failure;
  const requests: { path: string; body: unknown }[] = [];
  const postFetch = vi.fn((path: string, body?: unknown): Promise<unknown> => {
    requests.push({ path, body });
    if (path === "api/getLocationsByBounds") {
      return options.answer ? options.answer() : Promise.resolve({ locations: LOCATIONS });
    }
    if (path === "api/getLookup") {
      return Promise.resolve({
        lookupDoc: { lookup_entity: "location", lookup_view_style: "map_view" },
        vantleViewTypes: [
          { vantle_view_style: "table_view", vantle_view_label: "Table" },
          { vantle_view_style: "map_view", vantle_view_label: "Map" },
        ],
        tableReports: [{ report_name: "sites", report_title: "Sites" }],
        results: { hits: [], hits_pages: 1, hits_count: 0 },
      });
    }
    return Promise.resolve({});
  });
  const storage = createClientStorage(() => memoryStore({ os_dock_capacity: "1" }));
  const config = createConfigStore({ postFetch, log: vi.fn() });
  const placement = createPlacementStore({ storage });
  const cascadeOpen = vi.spyOn(placement.actions, "cascadeOpen");
  const clock = heldTimers();
  const loadRenderer = () => Promise.resolve(renderer);
  const tree = (node: ReactNode) => (
    <WorkSpaceProvider store={placement} registry={createWorkspaceRegistry()}>
      <ConfigProvider store={config}>
        <MapBoundary>
          <Suspense fallback={null}>{node}</Suspense>
        </MapBoundary>
      </ConfigProvider>
    </WorkSpaceProvider>
  );
  await act(async () => {
    await config.setLookup({ lookup_entity: "location" });
    mount.root.render(
      tree(<WorkMap loadRenderer={loadRenderer} settings={SETTINGS} timers={clock.timers} />),
    );
    await Promise.resolve();
  });
  requests.length = 0;
  const map = () => {
    const found = renderer.maps[0];
    if (!found) throw new Error("no map was created");
    return found;
  };
  return {
    renderer,
    map,
    config,
    placement,
    clock,
    requests,
    cascadeOpen,
    text: (css) => mount.container.querySelector(css)?.textContent ?? undefined,
    async settle() {
      await act(async () => {
        clock.fire();
        await new Promise((done) => setTimeout(done, 0));
      });
    },
  };
}

const load = async (s: Setup) => {
  await act(async () => {
    s.map().fireLoad();
    await Promise.resolve();
  });
};

describe("WorkMap", () => {
  it("creates the map with the style, the token, the initial centre and zoom, and the zoom buttons", async () => {
    const { renderer, map } = await setup();
    expect(renderer.token).toBe("tok");
    expect(map().options).toMatchObject({
      style: SETTINGS.styleUrl,
      center: [-86.8689, 35.9251],
      zoom: 10,
    });
    expect(map().controls).toEqual(["navigation"]);
  });

  it("adds the clustered and the active source and draws the active layer last once loaded", async () => {
    const s = await setup();
    expect(s.map().layers).toEqual([]);
    await load(s);
    expect([...s.map().sources].map(([id, source]) => [id, source.cluster])).toEqual([
      [LOC_SOURCE, { radius: 40, maxZoom: 14 }],
      [ACTIVE_SOURCE, undefined],
    ]);
    expect(s.map().layers.map((layer) => layer.id)).toEqual([
      CLUSTER_LAYER,
      LOC_LAYER,
      "loc-active-layer",
    ]);
  });

  it("loads the area in view only after the load event and a still map, and shows the count", async () => {
    let answer: (value: unknown) => void = () => undefined;
    const s = await setup({
      answer: () =>
        new Promise((done) => {
          answer = done;
        }),
    });
    expect(s.clock.count()).toBe(0);
    await load(s);
    expect(s.requests).toEqual([]);
    expect(s.clock.count()).toBe(1);
    await act(async () => {
      s.clock.fire();
      await Promise.resolve();
    });
    expect(s.text(".tile-map-badge")).toBe("Loading…");
    answer({ locations: LOCATIONS });
    await s.settle();
    expect(s.requests).toEqual([
      {
        path: "api/getLocationsByBounds",
        body: { bounds: { sw: [-87.5, 35.6], ne: [-86.2, 36.2] } },
      },
    ]);
    // The record without coordinates counts but has no dot.
    expect(s.text(".tile-map-badge")).toBe("3 locations");
    expect(
      s
        .map()
        .sources.get(LOC_SOURCE)
        ?.data.features.map((f) => f.properties),
    ).toEqual([
      { doc_id: "loc-a", company_id: "co-1" },
      { doc_id: "loc-b", company_id: null },
    ]);
    expect(STILL_MS).toBe(300);
  });

  it("reloads after a move, and keeps the dots when that load fails", async () => {
    let fail = false;
    const s = await setup({
      answer: () =>
        fail ? Promise.reject(new Error("down")) : Promise.resolve({ locations: LOCATIONS }),
    });
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await load(s);
    await s.settle();
    fail = true;
    act(() => {
      s.map().fireMoveEnd();
    });
    await s.settle();
    expect(s.requests).toHaveLength(2);
    expect(logged).toHaveBeenCalledWith("WorkMap fetchLocations error:", new Error("down"));
    expect(s.map().sources.get(LOC_SOURCE)?.data.features).toHaveLength(2);
    expect(s.text(".tile-map-badge")).toBe("3 locations");
    logged.mockRestore();
  });

  it.each([
    [
      "the company of a company's location",
      { doc_id: "loc-a", company_id: "co-1" },
      ["company", "co-1"],
    ],
    [
      "a location without a company",
      { doc_id: "loc-b", company_id: "null" },
      ["location", "loc-b"],
    ],
  ])("a click on a dot opens %s", async (_name, properties, expected) => {
    const s = await setup();
    await load(s);
    act(() => {
      s.map().click(LOC_LAYER, [{ properties, lngLat: [-86.8, 35.9] }]);
    });
    expect(s.cascadeOpen).toHaveBeenCalledWith(...expected);
  });

  it("shows a pointer over dots and clusters", async () => {
    const s = await setup();
    await load(s);
    s.map().enter(LOC_LAYER);
    expect(s.map().cursor).toBe("pointer");
    s.map().leave(LOC_LAYER);
    expect(s.map().cursor).toBe("");
    s.map().enter(CLUSTER_LAYER);
    expect(s.map().cursor).toBe("pointer");
  });

  it("eases to a cluster's expansion zoom around it when clicked", async () => {
    const s = await setup();
    await load(s);
    s.map().expansionZoom = 13;
    await act(async () => {
      s.map().click(CLUSTER_LAYER, [
        { properties: { cluster_id: 5, point_count: 12 }, lngLat: [-86.5, 36] },
      ]);
      await Promise.resolve();
    });
    expect(s.map().eased).toEqual([{ center: [-86.5, 36], zoom: 13, durationMs: 300 }]);
    expect(s.cascadeOpen).not.toHaveBeenCalled();
  });

  it("labels each cluster in view with its count", async () => {
    const s = await setup();
    await load(s);
    s.map().clusters = [
      { id: 1, count: 12, lngLat: [-86, 35], x: 100, y: 50 },
      { id: 2, count: 340, lngLat: [-87, 36], x: 10, y: 20 },
    ];
    await act(async () => {
      s.map().fireRender();
      await Promise.resolve();
    });
    const labels = () =>
      [...mount.container.querySelectorAll(".tile-map__cluster-count")].map((l) => l.textContent);
    expect(labels()).toEqual(["12", "340"]);
    s.map().clusters = [{ id: 2, count: 340, lngLat: [-87, 36], x: 30, y: 20 }];
    await act(async () => {
      s.map().fireRender();
      await Promise.resolve();
    });
    expect(labels()).toEqual(["340"]);
  });

  it("highlights the location docked on the left", async () => {
    const s = await setup();
    await load(s);
    await s.settle();
    expect(s.map().sources.get(ACTIVE_SOURCE)?.data.features).toEqual([]);
    act(() => {
      s.placement.actions.cascadeOpen("location", "loc-b");
    });
    expect(s.placement.getSnapshot().dockLeft?.documentId).toBe("loc-b");
    expect(
      s
        .map()
        .sources.get(ACTIVE_SOURCE)
        ?.data.features.map((f) => f.properties.doc_id),
    ).toEqual(["loc-b"]);
  });

  it("switches the view style from the overlay bar's list", async () => {
    const s = await setup();
    const switched = vi.spyOn(s.config, "switchViewStyle").mockResolvedValue();
    const button = mount.container.querySelector<HTMLButtonElement>(
      'button[aria-label="View style"]',
    );
    act(() => {
      button?.click();
    });
    const table = mount.container.querySelector<HTMLButtonElement>(
      'button[data-view-style="table_view"]',
    );
    expect(
      mount.container.querySelector('button[data-view-style="map_view"]')?.className,
    ).toContain("--active");
    act(() => {
      table?.click();
    });
    expect(switched).toHaveBeenCalledWith("table_view");
    expect(mount.container.querySelector('button[data-view-style="table_view"]')).toBeNull();
  });

  it("removes the map and its timer when it stops showing", async () => {
    const s = await setup();
    await load(s);
    act(() => {
      mount.root.unmount();
    });
    expect(s.map().removed).toBe(true);
    expect(s.clock.count()).toBe(0);
  });

  it.each([
    [
      "a web view without WebGL",
      { failure: new Error("Failed to initialize WebGL") },
      "Failed to initialize WebGL",
      false,
    ],
    ["a style that fails to load", {}, "style.json: 404", true],
  ])(
    "shows why the map is unavailable for %s, sends no request and keeps the way to the table",
    async (_name, options, reason, styleFails) => {
      const s = await setup(options);
      if (styleFails) {
        await act(async () => {
          s.map().fireError(reason);
          await Promise.resolve();
        });
      }
      expect(s.text('[data-testid="work-map-unavailable"]')).toBe(`Map unavailable: ${reason}`);
      expect(s.clock.count()).toBe(0);
      expect(s.requests).toEqual([]);
      const switched = vi.spyOn(s.config, "switchViewStyle").mockResolvedValue();
      act(() => {
        mount.container
          .querySelector<HTMLButtonElement>('button[aria-label="View style"]')
          ?.click();
      });
      act(() => {
        mount.container
          .querySelector<HTMLButtonElement>('button[data-view-style="table_view"]')
          ?.click();
      });
      expect(switched).toHaveBeenCalledWith("table_view");
    },
  );
});
