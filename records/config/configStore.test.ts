import { describe, expect, it, vi } from "vitest";
import type { PostFetch } from "../../client/request/request.ts";
import { createConfigStore, type ConfigStore } from "./configStore.ts";
import type { HitDoc, LookupDoc } from "./types.ts";

interface PendingCall {
  path: string;
  body: Record<string, unknown>;
  resolve: (answer: unknown) => void;
  reject: (error: unknown) => void;
}

/** A request function whose answers the test gives, call by call, in any order. */
function scriptedFetch() {
  const calls: PendingCall[] = [];
  const postFetch: PostFetch = (path, body = {}) =>
    new Promise((resolve, reject) => {
      calls.push({ path, body: body as Record<string, unknown>, resolve, reject });
    });
  return { postFetch, calls };
}

function at(calls: PendingCall[], index: number): PendingCall {
  const call = calls[index];
  if (!call) throw new Error(`no request ${index} was sent`);
  return call;
}

type Answerer = (body: Record<string, unknown>) => unknown;

/** A request function that answers every call at once by path: a value, an error or a function of the body. */
function answering(answers: Record<string, Answerer | Error | object>) {
  const calls: { path: string; body: unknown }[] = [];
  const postFetch: PostFetch = (path, body = {}) => {
    calls.push({ path, body });
    const answer = answers[path];
    if (answer instanceof Error) return Promise.reject(answer);
    if (answer === undefined) return Promise.reject(new Error(`unexpected ${path}`));
    return Promise.resolve(
      typeof answer === "function" ? answer(body as Record<string, unknown>) : answer,
    );
  };
  return { postFetch, calls };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

/** A frame scheduler the test runs by hand. */
function manualFrames() {
  const waiting: (() => void)[] = [];
  return {
    nextFrame: (callback: () => void) => {
      waiting.push(callback);
    },
    pending: () => waiting.length,
    run: () => {
      for (const callback of waiting.splice(0)) callback();
    },
  };
}

function store(postFetch: PostFetch) {
  const log = vi.fn();
  const frames = manualFrames();
  return {
    config: createConfigStore({ postFetch, log, nextFrame: frames.nextFrame }),
    log,
    frames,
  };
}

const rows = (...ids: string[]): HitDoc[] => ids.map((id) => ({ _id: id, title: id }));

function lookupAnswer(lookupDoc: LookupDoc, hits: HitDoc[] | null, hitsPages = 1) {
  return {
    lookupDoc,
    filterDoc: { status: "open" },
    tableColumns: [{ column_key: lookupDoc.lookup_entity }],
    vantleViewTypes: [
      { vantle_view_style: "card_view", vantle_view_label: "Cards" },
      { vantle_view_style: "table_view", vantle_view_label: "Table" },
    ],
    ...(hits ? { results: { hits, hits_pages: hitsPages, hits_count: hits.length } } : {}),
  };
}

/** A store already showing `lookup` with `pages` pages and the given rows. */
async function showing(lookup: LookupDoc, pages: number, hits: HitDoc[] = rows("a", "b")) {
  const script = scriptedFetch();
  const { config, log, frames } = store(script.postFetch);
  const loaded = config.setLookup(lookup);
  at(script.calls, 0).resolve(lookupAnswer(lookup, hits, pages));
  await loaded;
  script.calls.length = 0;
  return { config, log, calls: script.calls, frames };
}

describe("lookup loading", () => {
  it("empties the page and shows loading while a load is under way", () => {
    const { calls, postFetch } = scriptedFetch();
    const { config } = store(postFetch);
    void config.setLookup({ lookup_entity: "order" });
    expect(calls.map((call) => [call.path, call.body])).toEqual([
      ["api/getLookup", { lookup: { lookup_entity: "order" } }],
    ]);
    expect(config.getState()).toMatchObject({
      loadingMain: true,
      hitDocs: [],
      hitPages: 0,
      hitNotFound: false,
    });
  });

  it("stores the answer, dropping card views and setting the page box", async () => {
    const { calls, postFetch } = scriptedFetch();
    const { config } = store(postFetch);
    const loaded = config.setLookup({ lookup_entity: "order" });
    at(calls, 0).resolve(
      lookupAnswer({ _id: "l1", lookup_entity: "order", lookup_page: 2 }, rows("a"), 4),
    );
    await loaded;
    expect(config.getState()).toMatchObject({
      lookupDoc: { _id: "l1", lookup_entity: "order", lookup_page: 2 },
      filterDoc: { status: "open" },
      tableColumns: [{ column_key: "order" }],
      tableFilters: [],
      tableSortings: [],
      tableReports: [],
      vantleViewTypes: [{ vantle_view_style: "table_view", vantle_view_label: "Table" }],
      currentViewStyle: "table_view",
      currentPageInput: "3",
      hitDocs: rows("a"),
      hitPages: 4,
      hitNotFound: false,
      loadingMain: false,
    });
  });

  it.each<[string, HitDoc[] | null, boolean]>([
    ["an empty page is not found", [], true],
    ["an answer without results leaves an empty table that is not 'not found'", null, false],
  ])("%s", async (_case, hits, notFound) => {
    const { calls, postFetch } = scriptedFetch();
    const { config } = store(postFetch);
    const loaded = config.setLookup({ lookup_entity: "order" });
    at(calls, 0).resolve(lookupAnswer({ lookup_entity: "order" }, hits));
    await loaded;
    expect(config.getState()).toMatchObject({ hitDocs: [], hitNotFound: notFound });
  });

  it.each([
    ["in order", [0, 1]],
    ["the first answer last", [1, 0]],
  ])("keeps only the last started of two loads when they answer %s", async (_case, order) => {
    const { calls, postFetch } = scriptedFetch();
    const { config, log } = store(postFetch);
    const first = config.setLookup({ lookup_entity: "company" });
    const second = config.setLookup({ lookup_entity: "order" });
    const answers = [
      lookupAnswer({ lookup_entity: "company" }, rows("c1", "c2"), 7),
      lookupAnswer({ lookup_entity: "order" }, rows("o1"), 2),
    ];
    for (const index of order) {
      at(calls, index).resolve(answers[index]);
      await flush();
      if (index === 0 && order[0] === 0) {
        // The first answer alone changes nothing while the second load runs.
        expect(config.getState()).toMatchObject({ hitDocs: [], loadingMain: true });
      }
    }
    await Promise.all([first, second]);
    expect(config.getState()).toMatchObject({
      lookupDoc: { lookup_entity: "order" },
      tableColumns: [{ column_key: "order" }],
      hitDocs: rows("o1"),
      hitPages: 2,
      loadingMain: false,
    });
    expect(log).not.toHaveBeenCalled();
  });

  it("logs a failure of the latest load only", async () => {
    const { calls, postFetch } = scriptedFetch();
    const { config, log } = store(postFetch);
    const first = config.setLookup({ lookup_entity: "company" });
    const second = config.setLookup({ lookup_entity: "order" });
    at(calls, 0).reject(new Error("stale failure"));
    await flush();
    expect(config.getState().loadingMain).toBe(true);
    const failure = new Error("Server down");
    at(calls, 1).reject(failure);
    await Promise.all([first, second]);
    expect(log.mock.calls).toEqual([["Failed to load lookup:", failure]]);
    expect(config.getState()).toMatchObject({
      loadingMain: false,
      hitDocs: [],
      hitNotFound: false,
    });
  });
});

describe("initConfig", () => {
  const menuDoc = {
    menu_default_section: "Sales",
    menu_configs: [
      {
        menu_section: "Sales",
        menu_section_entities: [{ menu_entity: "order", menu_title: "Orders" }],
        menu_section_default_entity: "order",
      },
    ],
  };

  it("stores the user configuration and loads the user's last lookup", async () => {
    const last = { _id: "l9", lookup_section: "Sales", lookup_entity: "company" };
    const { postFetch, calls } = answering({
      "api/userConfig": {
        menuDoc,
        entityMap: { order: "Order" },
        defaultTZ: "Europe/Oslo",
        linkCount: 2,
        reminderCount: 0,
        flagCount: 5,
        currentUserId: "u1",
        lookupDoc: last,
      },
      "api/getLookup": lookupAnswer(last, rows("a")),
    });
    const { config } = store(postFetch);
    await config.initConfig();
    expect(calls).toEqual([
      { path: "api/userConfig", body: {} },
      { path: "api/getLookup", body: { lookup: last } },
    ]);
    expect(config.getState()).toMatchObject({
      menuDoc,
      entityMap: { order: "Order" },
      defaultTZ: "Europe/Oslo",
      globalSelects: {},
      dropRules: {},
      linkCount: 2,
      reminderCount: 0,
      flagCount: 5,
      currentUserId: "u1",
      menuState: {
        sections: menuDoc.menu_configs,
        currentSection: "Sales",
        currentEntity: "company",
        currentSectionTitle: "Sales",
      },
      loadingMain: false,
    });
  });

  it("opens the default section's entity when the last lookup names none", async () => {
    const { postFetch, calls } = answering({
      "api/userConfig": { menuDoc, lookupDoc: { _id: "l1" } },
      "api/getLookup": (body) => lookupAnswer(body.lookup as LookupDoc, []),
    });
    const { config } = store(postFetch);
    await config.initConfig();
    expect(calls[1]).toEqual({
      path: "api/getLookup",
      body: { lookup: { lookup_section: "Sales", lookup_entity: "order" } },
    });
    // The answer's time zone replaces the initial one even when absent.
    expect(config.getState().defaultTZ).toBeUndefined();
  });

  it("still asks for a lookup without a last lookup or a default section", async () => {
    const { postFetch, calls } = answering({
      "api/userConfig": {},
      "api/getLookup": {},
    });
    const { config } = store(postFetch);
    await config.initConfig();
    expect(calls[1]).toEqual({ path: "api/getLookup", body: {} });
    expect(config.getState()).toMatchObject({
      lookupDoc: {},
      hitDocs: [],
      hitNotFound: false,
      loadingMain: false,
    });
  });

  it("logs a failed user configuration and stops loading", async () => {
    const failure = new Error("Unauthorized");
    const { postFetch, calls } = answering({ "api/userConfig": failure });
    const { config, log } = store(postFetch);
    await config.initConfig();
    expect(calls).toHaveLength(1);
    expect(log.mock.calls).toEqual([["Failed to load user config:", failure]]);
    expect(config.getState().loadingMain).toBe(false);
  });
});

describe("paging", () => {
  it.each<[string, LookupDoc, number, -1 | 1]>([
    ["back on the first page", { _id: "l", lookup_entity: "order" }, 3, -1],
    ["forward on the last page", { _id: "l", lookup_entity: "order", lookup_page: 2 }, 3, 1],
    ["with no pages", { _id: "l", lookup_entity: "order" }, 0, 1],
  ])("sends nothing %s", async (_case, lookup, pages, delta) => {
    const { config, calls } = await showing(lookup, pages);
    await config.paging(delta);
    expect(calls).toEqual([]);
  });

  it("posts the lookup with the next page and loads the answer's lookup", async () => {
    const lookup = { _id: "l", lookup_entity: "order", lookup_page: 0, sort: "x" };
    const { config, calls } = await showing(lookup, 3);
    const moved = config.paging(1);
    expect(calls[0]).toMatchObject({
      path: "api/pageLookup",
      body: { lookup: { ...lookup, lookup_page: 1 } },
    });
    expect(config.getState().loadingMain).toBe(true);
    const next = { ...lookup, lookup_page: 1 };
    at(calls, 0).resolve({ lookupDoc: next });
    await flush();
    expect(calls[1]).toMatchObject({ path: "api/getLookup", body: { lookup: next } });
    at(calls, 1).resolve(lookupAnswer(next, rows("c"), 3));
    await moved;
    expect(config.getState()).toMatchObject({
      hitDocs: rows("c"),
      currentPageInput: "2",
      loadingMain: false,
    });
  });

  it.each<[string, (config: ConfigStore) => Promise<void>, string]>([
    ["paging", (config) => config.paging(1), "Failed to page lookup:"],
    [
      "a typed page",
      (config) => {
        config.setCurrentPageInput("3");
        return config.navigateToPage();
      },
      "Failed to navigate to page:",
    ],
  ])("a failed %s is logged and keeps the rows", async (_case, act, prefix) => {
    const { config, log, calls } = await showing({ _id: "l", lookup_entity: "order" }, 3);
    const done = act(config);
    const failure = new Error("Bad Gateway");
    at(calls, 0).reject(failure);
    await done;
    expect(log.mock.calls).toEqual([[prefix, failure]]);
    expect(config.getState()).toMatchObject({ loadingMain: false, hitDocs: rows("a", "b") });
  });
});

describe("navigateToPage", () => {
  it.each([
    ["zero", "0"],
    ["letters", "abc"],
    ["a number above the page count", "9"],
  ])("puts the current page back for %s", async (_case, typed) => {
    const { config, calls } = await showing({ _id: "l", lookup_entity: "o", lookup_page: 1 }, 3);
    config.setCurrentPageInput(typed);
    await config.navigateToPage();
    expect(calls).toEqual([]);
    expect(config.getState().currentPageInput).toBe("2");
  });

  it("sends nothing for the current page", async () => {
    const { config, calls } = await showing({ _id: "l", lookup_entity: "o", lookup_page: 1 }, 3);
    config.setCurrentPageInput("2");
    await config.navigateToPage();
    expect(calls).toEqual([]);
  });

  it("posts the typed page, zero-based", async () => {
    const lookup = { _id: "l", lookup_entity: "o" };
    const { config, calls } = await showing(lookup, 3);
    config.setCurrentPageInput("3");
    void config.navigateToPage();
    expect(calls[0]).toMatchObject({
      path: "api/pageLookup",
      body: { lookup: { ...lookup, lookup_page: 2 } },
    });
    expect(config.getState().loadingMain).toBe(true);
  });
});

describe("filters", () => {
  const lookup = { _id: "l", lookup_entity: "order" };

  it("reloads nothing when the server reports no changes", async () => {
    const { config, calls } = await showing(lookup, 1);
    const applied = config.applyFilter({ status: "open" });
    expect(calls[0]).toMatchObject({
      path: "api/updateLookup",
      body: { lookup, filter: { status: "open" }, clear: false },
    });
    at(calls, 0).resolve({ lookupDoc: lookup, no_changes: true });
    await applied;
    expect(calls).toHaveLength(1);
    expect(config.getState().hitDocs).toEqual(rows("a", "b"));
  });

  it.each<[string, (config: ConfigStore) => Promise<void>, Record<string, unknown>]>([
    [
      "applying",
      (config) => config.applyFilter({ lookup_sort_key: "total", lookup_sort_direction: -1 }),
      { filter: { lookup_sort_key: "total", lookup_sort_direction: -1 }, clear: false },
    ],
    ["clearing", (config) => config.clearFilter(), { filter: {}, clear: true }],
  ])("%s a filter loads the answer's lookup", async (_case, act, sent) => {
    const { config, calls } = await showing(lookup, 1);
    const done = act(config);
    expect(calls[0]).toMatchObject({ path: "api/updateLookup", body: { lookup, ...sent } });
    const filtered = { ...lookup, filtered: true };
    at(calls, 0).resolve({ lookupDoc: filtered, no_changes: false });
    await flush();
    expect(calls[1]).toMatchObject({ path: "api/getLookup", body: { lookup: filtered } });
    at(calls, 1).resolve(lookupAnswer(filtered, rows("z")));
    await done;
    expect(config.getState().hitDocs).toEqual(rows("z"));
  });

  it.each<[string, (config: ConfigStore) => Promise<void>, string]>([
    ["apply", (config) => config.applyFilter({ a: 1 }), "Failed to apply filter:"],
    ["clear", (config) => config.clearFilter(), "Failed to clear filter:"],
  ])("a failed %s is logged", async (_case, act, prefix) => {
    const { config, log, calls } = await showing(lookup, 1);
    const done = act(config);
    const failure = new Error("nope");
    at(calls, 0).reject(failure);
    await done;
    expect(log.mock.calls).toEqual([[prefix, failure]]);
  });
});

describe("switchViewStyle", () => {
  it("does nothing for a lookup without an id", async () => {
    const { config, calls } = await showing({ lookup_entity: "order" }, 1);
    await config.switchViewStyle("map_view");
    expect(calls).toEqual([]);
  });

  it("posts the style and loads the answer's lookup", async () => {
    const { config, calls } = await showing({ _id: "l", lookup_entity: "order" }, 1);
    const done = config.switchViewStyle("map_view");
    expect(calls[0]).toMatchObject({
      path: "api/setLookupViewStyle",
      body: { lookup_id: "l", view_style: "map_view" },
    });
    const styled = { _id: "l", lookup_entity: "order", lookup_view_style: "map_view" };
    at(calls, 0).resolve({ lookupDoc: styled });
    await flush();
    at(calls, 1).resolve({
      ...lookupAnswer(styled, rows("a")),
      vantleViewTypes: [
        { vantle_view_style: "table_view", vantle_view_label: "Table" },
        { vantle_view_style: "map_view", vantle_view_label: "Map" },
      ],
    });
    await done;
    expect(config.getState().currentViewStyle).toBe("map_view");
  });

  it("logs a failure", async () => {
    const { config, log, calls } = await showing({ _id: "l", lookup_entity: "order" }, 1);
    const done = config.switchViewStyle("map_view");
    const failure = new Error("nope");
    at(calls, 0).reject(failure);
    await done;
    expect(log.mock.calls).toEqual([["Failed to switch view style:", failure]]);
  });
});

describe("socketUpdateTableRow", () => {
  it.each<[string, LookupDoc, string, boolean, string[], HitDoc[]]>([
    [
      "merges a change of the current entity into its row",
      { lookup_entity: "order" },
      "order",
      false,
      [],
      [
        { _id: "a", title: "A2" },
        { _id: "b", title: "b" },
      ],
    ],
    ["ignores another entity", { lookup_entity: "company" }, "order", true, [], rows("a", "b")],
    [
      "only updates rows shown for a new record on a later page",
      { lookup_entity: "order", lookup_page: 2 },
      "order",
      true,
      [],
      [
        { _id: "a", title: "A2" },
        { _id: "b", title: "b" },
      ],
    ],
    [
      "reloads the first page silently for a new record",
      { lookup_entity: "order", lookup_page: 0 },
      "order",
      true,
      ["api/getLookup"],
      rows("a", "b"),
    ],
  ])("%s", async (_case, lookup, entity, isNew, requests, expectedRows) => {
    const { config, calls, frames } = await showing(lookup, 3);
    config.socketUpdateTableRow(entity, { _id: "a", title: "A2" }, isNew);
    frames.run();
    expect(calls.map((call) => call.path)).toEqual(requests);
    // Rows stay visible and no loading state shows until the new page comes.
    expect(config.getState()).toMatchObject({ hitDocs: expectedRows, loadingMain: false });
  });

  it("replaces the rows when the silent reload answers", async () => {
    const lookup = { lookup_entity: "order" };
    const { config, calls } = await showing(lookup, 1);
    config.socketUpdateTableRow("order", { _id: "n" }, true);
    expect(at(calls, 0).body).toEqual({ lookup });
    at(calls, 0).resolve(lookupAnswer(lookup, rows("n", "a", "b")));
    await flush();
    expect(config.getState().hitDocs).toEqual(rows("n", "a", "b"));
  });

  it("applies the pushes of one frame in one update, replacing only the rows they name", async () => {
    const { config, frames } = await showing({ lookup_entity: "order" }, 1, rows("a", "b", "c"));
    const before = config.getState().hitDocs;
    const listener = vi.fn();
    config.subscribe(listener);
    config.socketUpdateTableRow("order", { _id: "a", title: "A2", total: 1 }, false);
    config.socketUpdateTableRow("order", { _id: "z", title: "not on the page" }, false);
    config.socketUpdateTableRow("order", { _id: "c", title: "C2" }, false);
    config.socketUpdateTableRow("order", { _id: "a", title: "A3" }, false);
    expect(frames.pending()).toBe(1);
    expect(config.getState().hitDocs).toBe(before);
    expect(listener).not.toHaveBeenCalled();

    frames.run();
    const after = config.getState().hitDocs;
    expect(listener).toHaveBeenCalledTimes(1);
    expect(after).toEqual([
      { _id: "a", title: "A3", total: 1 },
      before[1],
      { _id: "c", title: "C2" },
    ]);
    expect(after[1]).toBe(before[1]);

    // The next push asks for a new frame; one naming no row on the page changes nothing.
    config.socketUpdateTableRow("order", { _id: "z", title: "still not" }, false);
    expect(frames.pending()).toBe(1);
    frames.run();
    expect(config.getState().hitDocs).toBe(after);
    expect(listener).toHaveBeenCalledTimes(1);
  });
});

describe("counters and live marks", () => {
  it("rebuilds the flagged set from the rows and merges pushed changes in between", async () => {
    const { config, calls, frames } = await showing({ lookup_entity: "order" }, 1, [
      { _id: "a", document_flagged: true },
      { _id: "b" },
    ]);
    expect(config.getState().flaggedDocs).toEqual({ a: true });
    config.setFlaggedDocs((previous) => ({ ...previous, z: true }));
    expect(config.getState().flaggedDocs).toEqual({ a: true, z: true });

    config.socketUpdateTableRow("order", { _id: "b", document_flagged: true }, false);
    frames.run();
    expect(config.getState().flaggedDocs).toEqual({ a: true, b: true });
    expect(calls).toEqual([]);
  });

  it("notifies listeners of every change", () => {
    const { config } = store(scriptedFetch().postFetch);
    const listener = vi.fn();
    const unsubscribe = config.subscribe(listener);
    config.setLinkCount(0);
    config.setReminderCount(3);
    config.setFlagCount(1);
    config.setLockedDocs({ d1: { user_id: "u2" } });
    unsubscribe();
    config.setFlagCount(2);
    expect(listener).toHaveBeenCalledTimes(4);
    expect(config.getState()).toMatchObject({
      linkCount: 0,
      reminderCount: 3,
      flagCount: 2,
      lockedDocs: { d1: { user_id: "u2" } },
    });
  });
});
