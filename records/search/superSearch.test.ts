import { describe, expect, it, vi } from "vitest";
import { manualTimers } from "../../client/realtime/testing.ts";
import type { SearchHit } from "../decode/searchHits.ts";
import { readSearchHit } from "../decode/searchHits.ts";
import {
  createSuperSearch,
  panelShows,
  searchItems,
  SEARCH_DELAY_MS,
  type SearchCommand,
} from "./superSearch.ts";

function hit(id: string): SearchHit {
  const read = readSearchHit({ id, document_entity: "company", document_title: `Title ${id}` });
  if (!read) throw new Error("unreadable hit");
  return read;
}

/** A search whose answers the test resolves or rejects, in any order. */
function deferredSearch() {
  const calls: {
    query: string;
    resolve: (hits: SearchHit[]) => void;
    reject: (error: Error) => void;
  }[] = [];
  const search = vi.fn(
    (query: string) =>
      new Promise<SearchHit[]>((resolve, reject) => {
        calls.push({ query, resolve, reject });
      }),
  );
  const call = (index: number) => {
    const found = calls[index];
    if (!found) throw new Error(`no search ${String(index)}`);
    return found;
  };
  return { search, calls, call };
}

function setup(commands: SearchCommand[] = []) {
  const clock = manualTimers();
  const searches = deferredSearch();
  const openHit = vi.fn();
  const store = createSuperSearch({
    search: searches.search,
    openHit,
    listCommands: (text) => commands.filter((c) => c.title.toLowerCase().includes(text)),
    timers: clock.timers,
  });
  const ids = () => store.getState().hits.map((h) => h.id);
  return { store, clock, openHit, ids, ...searches };
}

const settle = () => new Promise((done) => setTimeout(done, 0));

describe("the top-bar search", () => {
  it("sends one search 200 ms after the last of quick keystrokes, with the query of that moment", () => {
    const { store, clock, search } = setup();
    for (const query of ["a", "ac", "acm"]) {
      store.type(query);
      clock.advance(SEARCH_DELAY_MS - 1);
    }
    expect(search).not.toHaveBeenCalled();
    clock.advance(1);
    expect(search.mock.calls).toEqual([["acm"]]);
  });

  it("sends nothing for a blank query and then says there is nothing", () => {
    const { store, clock, search } = setup();
    store.type("   ");
    clock.advance(SEARCH_DELAY_MS);
    expect(search).not.toHaveBeenCalled();
    expect(store.getState()).toMatchObject({ hits: [], searching: false, open: true });
    expect(panelShows(store.getState())).toBe(true);
  });

  it.each([
    ["the later answer arrives first", [1, 0], ["b1"]],
    ["the answers arrive in order", [0, 1], ["b1"]],
  ])("shows only the latest search's hits when %s", async (_, order, expected) => {
    const { store, clock, call, ids } = setup();
    store.type("a");
    clock.advance(SEARCH_DELAY_MS);
    store.type("b");
    clock.advance(SEARCH_DELAY_MS);
    const answers = [[hit("a1"), hit("a2")], [hit("b1")]];
    for (const index of order) {
      call(index).resolve(answers[index] ?? []);
      await settle();
    }
    expect(ids()).toEqual(expected);
    expect(store.getState().searching).toBe(false);
  });

  it("keeps the searching mark while a later search runs when an earlier one fails", async () => {
    const { store, clock, call, ids } = setup();
    store.type("a");
    clock.advance(SEARCH_DELAY_MS);
    store.type("ab");
    clock.advance(SEARCH_DELAY_MS);
    call(0).reject(new Error("offline"));
    await settle();
    expect(store.getState().searching).toBe(true);
    call(1).reject(new Error("offline"));
    await settle();
    expect(ids()).toEqual([]);
    expect(store.getState().searching).toBe(false);
    expect(panelShows(store.getState())).toBe(true);
  });

  it("ignores an answer that comes after a pick, and the pick clears and closes", async () => {
    const { store, clock, call, ids, openHit } = setup();
    store.type("a");
    clock.advance(SEARCH_DELAY_MS);
    call(0).resolve([hit("a1"), hit("a2")]);
    await settle();
    store.type("ab");
    clock.advance(SEARCH_DELAY_MS);
    expect(store.choose(1)).toBe(true);
    expect(openHit.mock.calls.map(([h]) => (h as SearchHit).id)).toEqual(["a2"]);
    call(1).resolve([hit("late")]);
    await settle();
    expect(ids()).toEqual([]);
    expect(store.getState()).toMatchObject({ query: "", open: false, searching: false });
  });

  it("closes on a press outside, keeping query and hits for the next focus", async () => {
    const { store, clock, call, ids } = setup();
    store.type("a");
    clock.advance(SEARCH_DELAY_MS);
    call(0).resolve([hit("a1")]);
    await settle();
    store.pressOutside();
    expect(panelShows(store.getState())).toBe(false);
    store.focus();
    expect(store.getState().query).toBe("a");
    expect(ids()).toEqual(["a1"]);
    expect(panelShows(store.getState())).toBe(true);
  });

  it("clears with the first Escape and leaves with the second, dropping a pending search", () => {
    const { store, clock, search } = setup();
    store.type("acme");
    expect(store.escape()).toBe("cleared");
    clock.advance(SEARCH_DELAY_MS);
    expect(search).not.toHaveBeenCalled();
    expect(store.getState()).toMatchObject({ query: "", open: false });
    expect(store.escape()).toBe("leave");
  });

  it("moves through the rows with wrapping and opens the active row, else the first", async () => {
    const { store, clock, call, openHit } = setup();
    store.type("a");
    clock.advance(SEARCH_DELAY_MS);
    call(0).resolve([hit("1"), hit("2"), hit("3")]);
    await settle();
    const active = () => store.getState().active;
    expect(active()).toBe(-1);
    store.move(1);
    expect(active()).toBe(0);
    store.move(-1);
    expect(active()).toBe(2);
    store.move(1);
    store.move(1);
    expect(active()).toBe(1);
    store.choose();
    expect((openHit.mock.calls[0]?.[0] as SearchHit).id).toBe("2");
    expect(store.choose()).toBe(false);
  });

  it("lists commands for a query starting with '>' without searching, and runs the chosen one", () => {
    const run = vi.fn();
    const commands: SearchCommand[] = [
      { id: "a", title: "open orders", run: vi.fn() },
      { id: "b", title: "open zones", run },
    ];
    const { store, clock, search } = setup(commands);
    store.type(">zon");
    clock.advance(SEARCH_DELAY_MS);
    expect(search).not.toHaveBeenCalled();
    expect(searchItems(store.getState()).map((i) => i.kind === "command" && i.command.id)).toEqual([
      "b",
    ]);
    store.choose();
    expect(run).toHaveBeenCalledOnce();
    expect(store.getState()).toMatchObject({ query: "", open: false });
  });

  it("drops an answer that comes after the query turned into a command list", async () => {
    const { store, clock, call } = setup([{ id: "a", title: "open orders", run: vi.fn() }]);
    store.type("ord");
    clock.advance(SEARCH_DELAY_MS);
    store.type(">ord");
    call(0).resolve([hit("late")]);
    await settle();
    expect(store.getState().hits).toEqual([]);
    expect(searchItems(store.getState())).toHaveLength(1);
  });
});
