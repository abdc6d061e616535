// The session configuration driven end to end against the real demo server,
// from Node, with no view: the user configuration and first lookup, paging,
// a typed page, filters and view styles. (A record saved by another client
// reaching the shown page through the realtime channel is the application's
// test: app/realtime/channel.server.test.ts.)

import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { makePostFetch, type PostFetch } from "../../client/request/request.ts";
import { createClientStorage, memoryStore } from "../../client/storage/index.ts";
import { startDemoServer, type DemoServer } from "../../client/testing/demoServer.ts";
import { createConfigStore, type ConfigStore } from "./configStore.ts";

let server: DemoServer;
let token: string;
let config: ConfigStore;
const sent: string[] = [];

beforeAll(async () => {
  server = await startDemoServer();
  token = await server.signIn();
  const backend = memoryStore({
    systemEnv: "local",
    localClientApi: server.url,
    localAccessToken: token,
  });
  const storage = createClientStorage(() => backend);
  const request = makePostFetch("vantle", { showToast: vi.fn(), storage, reload: vi.fn() });
  const postFetch: PostFetch = (path, body) => {
    sent.push(path);
    return request(path, body);
  };
  config = createConfigStore({ postFetch });
}, 60000);

afterAll(async () => {
  await server.close();
});

/** Runs an operation and returns the request paths it sent. */
async function sending(operation: () => Promise<void>): Promise<string[]> {
  sent.length = 0;
  await operation();
  return [...sent];
}

const state = () => config.getState();

describe("the session configuration against the demo server", () => {
  it("loads the user configuration and opens the default section's entity", async () => {
    expect(await sending(config.initConfig)).toEqual(["api/userConfig", "api/getLookup"]);
    expect(state()).toMatchObject({
      defaultTZ: "America/Chicago",
      entityMap: { order: "Orders" },
      menuState: { currentSection: "Sales", currentEntity: "order", currentSectionTitle: "Sales" },
      lookupDoc: { lookup_section: "Sales", lookup_entity: "order", lookup_page: 0 },
      hitPages: 101,
      currentPageInput: "1",
      currentViewStyle: "table_view",
      loadingMain: false,
      hitNotFound: false,
    });
    expect(state().currentUserId).toEqual(expect.any(String));
    expect(state().hitDocs).toHaveLength(25);
    expect(state().menuState.sections.map((section) => section.menu_section)).toContain("Field");
  });

  it("pages forward and back, goes to a typed page, and stops at the last page", async () => {
    const firstPage = state().hitDocs.map((row) => row._id);
    expect(await sending(() => config.paging(1))).toEqual(["api/pageLookup", "api/getLookup"]);
    expect(state()).toMatchObject({ currentPageInput: "2", lookupDoc: { lookup_page: 1 } });
    expect(state().hitDocs.map((row) => row._id)).not.toEqual(firstPage);

    config.setCurrentPageInput("5");
    await config.navigateToPage();
    expect(state()).toMatchObject({ currentPageInput: "5", lookupDoc: { lookup_page: 4 } });

    config.setCurrentPageInput("101");
    await config.navigateToPage();
    expect(state()).toMatchObject({ currentPageInput: "101", lookupDoc: { lookup_page: 100 } });
    expect(await sending(() => config.paging(1))).toEqual([]);

    config.setCurrentPageInput("102");
    expect(await sending(config.navigateToPage)).toEqual([]);
    expect(state().currentPageInput).toBe("101");
  });

  it("filters and sorts on the server, reloads nothing for an unchanged filter, and clears", async () => {
    const filter = {
      order_status: "completed",
      lookup_sort_key: "order_total",
      lookup_sort_direction: -1 as const,
    };
    expect(await sending(() => config.applyFilter(filter))).toEqual([
      "api/updateLookup",
      "api/getLookup",
    ]);
    const rows = state().hitDocs;
    expect(rows.length).toBeGreaterThan(0);
    expect(rows.every((row) => row.order_status === "completed")).toBe(true);
    const totals = rows.map((row) => Number(row.order_total));
    expect(totals).toEqual([...totals].sort((a, b) => b - a));
    expect(state()).toMatchObject({ filterDoc: filter, lookupDoc: { lookup_page: 0 } });

    expect(await sending(() => config.applyFilter(filter))).toEqual(["api/updateLookup"]);

    await config.clearFilter();
    expect(state().filterDoc).toEqual({});
    expect(state().hitPages).toBe(101);
  });

  it("switches lookup and view style", async () => {
    await config.setLookup({ lookup_section: "Field", lookup_entity: "location" });
    expect(state().currentViewStyle).toBe("table_view");
    await config.switchViewStyle("map_view");
    expect(state()).toMatchObject({
      currentViewStyle: "map_view",
      lookupDoc: { lookup_entity: "location", lookup_view_style: "map_view" },
    });
    await config.switchViewStyle("table_view");
    expect(state().currentViewStyle).toBe("table_view");
  });
});
