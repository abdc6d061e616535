// @vitest-environment happy-dom

import { act, type ReactNode } from "react";
import type { Root } from "react-dom/client";
import { beforeEach, describe, expect, it, vi } from "vitest";
import {
  createClientStorage,
  memoryStore,
  type ClientStorage,
} from "../../client/storage/index.ts";
import { ConfigProvider } from "../config/ConfigProvider.tsx";
import { createConfigStore, type ConfigStore } from "../config/configStore.ts";
import type { FilterDoc, HitDoc } from "../config/types.ts";
import { createPlacementStore, type PlacementStore } from "../placement/placementStore.ts";
import { WorkSpaceProvider } from "../placement/WorkSpaceProvider.tsx";
import { createWorkspaceRegistry } from "../workspace/registry.ts";
import { LookupTable } from "./LookupTable.tsx";
import { LookupView } from "./LookupView.tsx";
import { mountRoot } from "../../client/testing/reactRoot.ts";

const COLUMNS = [
  { table_column_type: "icon_lock" },
  { table_column_key: "document_title", table_column_label: "Name" },
  {
    table_column_key: "status",
    table_column_label: "Status",
    table_column_type: "status_tag",
    tile_table_tag_colors: { open: "os-bg--green" },
  },
];
const FILTERS = [
  { section_key: "name", section_label: "Name", section_type: "text_fragment" },
  {
    section_key: "removed",
    section_label: "Removed",
    section_type: "toggle_fragment",
    section_span: 1,
  },
  {
    section_key: "kind",
    section_label: "Kind",
    section_type: "select_fragment",
    section_options: [
      { select_value: "a", select_label: "Alpha" },
      { select_value: "b", select_label: "Beta" },
    ],
  },
  {
    section_key: "qty",
    section_label: "Quantity",
    section_type: "number_fragment",
    section_span: 1,
  },
];
const SORTINGS = [
  { sort_key: "date", sort_label: "Date" },
  { sort_key: "total", sort_label: "Total" },
];

const rowsOf = (count: number): HitDoc[] =>
  Array.from({ length: count }, (_, i) => ({
    _id: `r${i}`,
    document_title: `Record ${i}`,
    status: "open",
  }));

/** A stand-in server: one lookup whose filter document `updateLookup` replaces. */
function fakeServer({ pages = 2, rows = rowsOf(3) } = {}) {
  let filterDoc: FilterDoc = {};
  let pendingNew: ((answer: unknown) => void) | null = null;
  const calls: { path: string; body: unknown }[] = [];
  const lookupDoc = { _id: "L1", lookup_section: "Sales", lookup_entity: "order", lookup_page: 0 };
  const postFetch = vi.fn((path: string, body?: unknown): Promise<unknown> => {
    calls.push({ path, body });
    switch (path) {
      case "api/getLookup":
        return Promise.resolve({
          lookupDoc,
          filterDoc,
          tableColumns: COLUMNS,
          tableFilters: FILTERS,
          tableSortings: SORTINGS,
          results: { hits: rows, hits_pages: pages, hits_count: rows.length },
        });
      case "api/updateLookup": {
        const request = body as { filter: FilterDoc; clear: boolean };
        filterDoc = request.clear ? {} : request.filter;
        return Promise.resolve({ lookupDoc, no_changes: false });
      }
      case "api/crudFetchId":
        return new Promise((resolve) => {
          pendingNew = resolve;
        });
      case "api/crudFetch":
        return Promise.resolve({ _id: "x", document_title: "Docked record" });
      default:
        return Promise.reject(new Error(`unexpected ${path}`));
    }
  });
  return {
    postFetch,
    calls,
    answerNew(id: string) {
      pendingNew?.({ document_id: id });
    },
  };
}

let container: HTMLDivElement;
let root: Root;
beforeEach(() => {
  ({ container, root } = mountRoot());
});

interface Setup {
  config: ConfigStore;
  /** Applies the row pushes gathered for the next frame. */
  runFrame: () => void;
  placement: PlacementStore;
  server: ReturnType<typeof fakeServer>;
  storage: ClientStorage;
}

async function setup(
  node: ReactNode | ((storage: ClientStorage) => ReactNode),
  options: { stored?: Record<string, string>; pages?: number; rows?: HitDoc[] } = {},
): Promise<Setup> {
  const server = fakeServer(options);
  const backend = memoryStore({
    systemEnv: "demo",
    demoClientApi: "https://org.example.com/",
    demoAccessToken: "tok",
    ...options.stored,
  });
  const storage = createClientStorage(() => backend);
  const frames: (() => void)[] = [];
  const config = createConfigStore({
    postFetch: server.postFetch,
    log: vi.fn(),
    nextFrame: (callback) => frames.push(callback),
  });
  const runFrame = () => {
    for (const callback of frames.splice(0)) callback();
  };
  const placement = createPlacementStore({ storage });
  await act(async () => {
    root.render(
      <WorkSpaceProvider store={placement} registry={createWorkspaceRegistry()}>
        <ConfigProvider store={config}>
          {typeof node === "function" ? node(storage) : node}
        </ConfigProvider>
      </WorkSpaceProvider>,
    );
    await config.setLookup({ lookup_section: "Sales", lookup_entity: "order" });
  });
  return { config, runFrame, placement, server, storage };
}

const $ = (css: string) => container.querySelector<HTMLElement>(css);
const $$ = (css: string) => [...container.querySelectorAll<HTMLElement>(css)];
const buttonNamed = (text: string) =>
  $$("button").find((button) => button.textContent.trim() === text) ?? null;

async function click(element: HTMLElement | null) {
  if (!element) throw new Error("nothing to click");
  await act(async () => {
    element.click();
    await Promise.resolve();
  });
}

describe("LookupTable", () => {
  it("draws the page's rows with their cells, and the pager only with more than one page", async () => {
    await setup(<LookupTable onRowChosen={vi.fn()} onNew={vi.fn()} />);
    expect($$("tbody tr").map((tr) => tr.textContent)).toEqual([
      "Record 0open",
      "Record 1open",
      "Record 2open",
    ]);
    expect($("tbody .os-tag.os-bg--green")?.textContent).toBe("open");
    expect($(".lk-pager")?.textContent).toContain("of2");
    ({ container, root } = mountRoot());
    await setup(<LookupTable onRowChosen={vi.fn()} onNew={vi.fn()} />, { pages: 1 });
    expect($(".lk-pager")).toBeNull();
  });

  it("re-renders only the rows the pushes of a frame change, once each", async () => {
    const rendered: string[] = [];
    const { config, runFrame } = await setup(
      <LookupTable onRowChosen={vi.fn()} onNew={vi.fn()} onRowRender={(id) => rendered.push(id)} />,
      { rows: rowsOf(50) },
    );
    rendered.length = 0;
    act(() => {
      config.socketUpdateTableRow("order", { _id: "r7", document_title: "Renamed" }, false);
      config.socketUpdateTableRow("order", { _id: "r9", document_title: "Other" }, false);
      config.socketUpdateTableRow("order", { _id: "r7", document_title: "Renamed again" }, false);
    });
    expect(rendered).toEqual([]);
    act(runFrame);
    expect(rendered.sort()).toEqual(["r7", "r9"]);
    expect($("tr[data-id=r7]")?.textContent).toBe("Renamed againopen");
    expect($("tr[data-id=r9]")?.textContent).toBe("Otheropen");
  });

  it("draws a long page in a window of rows with spacers for the rest", async () => {
    await setup(<LookupTable onRowChosen={vi.fn()} onNew={vi.fn()} />, { rows: rowsOf(1000) });
    const drawn = $$("tbody tr[data-id]");
    expect(drawn.length).toBeGreaterThan(20);
    expect(drawn.length).toBeLessThan(100);
    expect(drawn[0]?.dataset.id).toBe("r0");
    expect($$("tbody tr.lk-spacer")).toHaveLength(1);
  });

  it("moves the rows within the scroll event, then widens the overscan", async () => {
    await setup(<LookupTable onRowChosen={vi.fn()} onNew={vi.fn()} />, { rows: rowsOf(1000) });
    const pane = $(".tile-left__body");
    if (!pane) throw new Error("no pane");
    pane.scrollTop = 29 * 500;
    pane.dispatchEvent(new Event("scroll"));
    // No act(): the rows in view are there when the event returns.
    const near = $$("tbody tr[data-id]").map((tr) => tr.dataset.id);
    expect(near).toContain("r500");
    expect(near).not.toContain("r0");
    await act(async () => {
      await new Promise((settled) => setTimeout(settled, 0));
    });
    const wide = $$("tbody tr[data-id]");
    expect(wide.length).toBeGreaterThan(near.length);
    expect(wide.length).toBeLessThan(150);
  });

  it("marks locked rows with a lock from the live marks", async () => {
    const { config } = await setup(<LookupTable onRowChosen={vi.fn()} onNew={vi.fn()} />);
    act(() => {
      config.setLockedDocs({ r1: { user_id: "u", user_full_name: "Someone" } });
    });
    expect($("tr[data-id=r1] .lk-icon--lock")).not.toBeNull();
    expect($("tr[data-id=r0] .lk-icon--lock")).toBeNull();
  });

  it("shows No Results Found with a clear-filter button on an empty page", async () => {
    const { server } = await setup(<LookupTable onRowChosen={vi.fn()} onNew={vi.fn()} />, {
      rows: [],
    });
    expect($(".lk-status")?.textContent).toContain("No Results Found");
    await click(buttonNamed("clear filter"));
    expect(server.calls.some((call) => call.path === "api/updateLookup")).toBe(true);
  });
});

describe("the filter overlay", () => {
  it("applies a chosen sort, which turns the filter button dark", async () => {
    const { server } = await setup(<LookupTable onRowChosen={vi.fn()} onNew={vi.fn()} />);
    expect($(".lk-filter-btn")?.classList.contains("os-bg--dark")).toBe(false);
    await click($(".lk-filter-btn"));
    const date = $$(".sort-option").find((box) => box.textContent.startsWith("Date"));
    await click(date ?? null);
    expect($(".sort-option--selected")?.textContent).toContain("DESC");
    await click($(".sort-option__dir"));
    expect($(".sort-option--selected")?.textContent).toContain("ASC");
    await act(async () => {
      $(".lk-filter__apply")?.click();
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    const update = server.calls.find((call) => call.path === "api/updateLookup");
    expect(update?.body).toMatchObject({
      filter: { lookup_sort_key: "date", lookup_sort_direction: 1 },
      clear: false,
    });
    expect($(".lk-filter")).toBeNull();
    expect($(".lk-filter-btn")?.classList.contains("os-bg--dark")).toBe(true);
  });

  it("drops the working copy on Escape; reopening shows the applied values", async () => {
    await setup(<LookupTable onRowChosen={vi.fn()} onNew={vi.fn()} />);
    await click($(".lk-filter-btn"));
    await click($$(".sort-option")[1] ?? null);
    expect($(".sort-option--selected")).not.toBeNull();
    act(() => {
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
    });
    expect($(".lk-filter")).toBeNull();
    await click($(".lk-filter-btn"));
    expect($(".sort-option--selected")).toBeNull();
  });

  it("lays out label rows, full and half width fields", async () => {
    await setup(<LookupTable onRowChosen={vi.fn()} onNew={vi.fn()} />);
    await click($(".lk-filter-btn"));
    expect($$(".lk-filter__field").map((field) => field.className)).toEqual([
      "lk-filter__field lk-filter__full",
      "lk-filter__field lk-filter__half",
      "lk-filter__field lk-filter__full",
      "lk-filter__field lk-filter__half",
    ]);
    expect($(".lk-filter .wt-toggle")).not.toBeNull();
  });

  it("edits with the field editors and reopens showing the applied filter", async () => {
    const { server } = await setup(<LookupTable onRowChosen={vi.fn()} onNew={vi.fn()} />);
    await click($(".lk-filter-btn"));
    await click($("[data-field=kind] .sf__trigger"));
    // The option list opens in a pop-over on the page's body.
    const beta = [
      ...document.querySelectorAll<HTMLElement>(".sf__popover .os-popover-option"),
    ].find((option) => option.textContent === "Beta");
    await click(beta ?? null);
    const qty = $("[data-field=qty] input") as HTMLInputElement;
    const typeQty = (text: string) => {
      act(() => {
        // eslint-disable-next-line @typescript-eslint/unbound-method
        const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set;
        setter?.call(qty, text);
        qty.dispatchEvent(new Event("input", { bubbles: true }));
      });
    };
    typeQty("12");
    typeQty("12e");
    expect(qty.classList.contains("sw-input--invalid")).toBe(true);
    await click($("[data-field=removed] .wt-toggle"));
    await act(async () => {
      $(".lk-filter__apply")?.click();
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    const update = server.calls.find((call) => call.path === "api/updateLookup");
    expect(update?.body).toMatchObject({
      filter: { kind: "b", qty: 12, removed: true },
      clear: false,
    });

    await click($(".lk-filter-btn"));
    expect($("[data-field=kind] .sf__trigger")?.textContent).toBe("Beta");
    expect(($("[data-field=qty] input") as HTMLInputElement).value).toBe("12");
    expect($("[data-field=removed] .wt-toggle")?.classList.contains("wt-toggle--on")).toBe(true);
  });
});

describe("LookupView", () => {
  it("creates one record for two quick presses of new, and docks it", async () => {
    const { server, placement } = await setup(<LookupView />);
    await click(buttonNamed("new"));
    await click(buttonNamed("new"));
    expect(server.calls.filter((call) => call.path === "api/crudFetchId")).toHaveLength(1);
    expect(server.calls.find((call) => call.path === "api/crudFetchId")?.body).toEqual({
      document: undefined,
      entity: "order",
    });
    await act(async () => {
      server.answerNew("n1");
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(placement.getSnapshot().dockLeft).toMatchObject({ entity: "order", documentId: "n1" });
  });

  it("docks a chosen row, marks it active and shows its title in the dock", async () => {
    const { placement } = await setup(<LookupView />);
    await click($("tr[data-id=r1]"));
    expect(placement.getSnapshot().dockLeft).toMatchObject({ entity: "order", documentId: "r1" });
    expect($("tr[data-id=r1]")?.classList.contains("os-data-table__row--active")).toBe(true);
    expect($("tr[data-id=r0]")?.classList.contains("os-data-table__row--active")).toBe(false);
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect($(".tile-dock__title")?.textContent).toBe("Docked record");
  });

  it.each([
    ["0", 0, 0],
    ["1", 1, 1],
    ["2", 2, 2],
  ])("with capacity %s shows %i dock columns and %i handles", async (stored, docks, handles) => {
    await setup((storage) => <LookupView storage={storage} />, {
      stored: { os_dock_capacity: stored },
    });
    expect($$(".tile-view__dock")).toHaveLength(docks);
    expect($$(".tile-view__handle")).toHaveLength(handles);
  });

  it("takes the default width for a stored width below the minimum", async () => {
    await setup(<LookupView />, {
      stored: { os_data_left_width: "30", os_dock_right_width: "300" },
    });
    expect($(".tile-view")?.style.getPropertyValue("--tile-left-width")).toBe("580px");
  });

  it("takes the stored widths", async () => {
    await setup((storage) => <LookupView storage={storage} />, {
      stored: { os_data_left_width: "700", os_dock_right_width: "300", os_dock_capacity: "2" },
    });
    expect($(".tile-view")?.style.getPropertyValue("--tile-left-width")).toBe("700px");
    expect($(".tile-view__dock--right")?.style.width).toBe("300px");
  });
});
