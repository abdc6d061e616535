import { describe, expect, it, vi } from "vitest";
import type { GraphRef } from "../../records/index.ts";
import { readGraphGroups } from "./decode.ts";
import { createGraphStore } from "./graphStore.ts";

const ref = (key: string, ids: string[]): GraphRef => ({
  graph_key: key,
  graph_label: key,
  graph_entity: "company",
  graph_ids: ids,
});

const group = (key: string, ...ids: string[]) => ({
  key,
  label: key.toUpperCase(),
  rows: ids.map((id) => ({ entity: "company", id, entity_label: "Company", document_title: id })),
});

/** A request function whose answers the test gives, in any order. */
function server() {
  const pending: { body: unknown; answer: (value: unknown) => void; fail: (e: unknown) => void }[] =
    [];
  const postFetch = vi.fn(
    (_path: string, body?: unknown) =>
      new Promise<unknown>((answer, fail) => {
        pending.push({ body, answer, fail });
      }),
  );
  return { postFetch, pending };
}

const settle = () => new Promise((done) => setTimeout(done, 0));

describe("the graph store", () => {
  it("shows an empty graph for an empty list without asking the server", () => {
    const { postFetch } = server();
    const store = createGraphStore({ postFetch });
    store.setList([]);
    expect(postFetch).not.toHaveBeenCalled();
    expect(store.getState()).toEqual({ status: "empty", groups: [] });
  });

  it("sends the list unchanged, shows loading, then the groups", async () => {
    const { postFetch, pending } = server();
    const store = createGraphStore({ postFetch });
    const list = [ref("companies", ["c1"])];
    store.setList(list);
    expect(postFetch).toHaveBeenCalledWith("api/buildGraph", { graph: list });
    expect(store.getState().status).toBe("loading");
    pending[0]?.answer({ graph_groups: [group("companies", "c1")] });
    await settle();
    expect(store.getState().status).toBe("ready");
    expect(store.getState().groups.map((g) => g.label)).toEqual(["COMPANIES"]);
  });

  it("drops the answer for an older list, whatever order the answers come in", async () => {
    const { postFetch, pending } = server();
    const store = createGraphStore({ postFetch });
    store.setList([ref("old", ["o1"])]);
    store.setList([ref("new", ["n1"])]);
    pending[1]?.answer({ graph_groups: [group("new", "n1")] });
    await settle();
    pending[0]?.answer({ graph_groups: [group("old", "o1")] });
    await settle();
    expect(store.getState().groups.map((g) => g.key)).toEqual(["new"]);
  });

  it("drops an older answer that arrives after the list became empty", async () => {
    const { postFetch, pending } = server();
    const store = createGraphStore({ postFetch });
    store.setList([ref("old", ["o1"])]);
    store.setList([]);
    pending[0]?.answer({ graph_groups: [group("old", "o1")] });
    await settle();
    expect(store.getState().status).toBe("empty");
  });

  it.each([
    ["graph_groups is not a list", { graph_groups: { a: 1 } }],
    ["graph_groups is missing", {}],
    ["the answer is not an object", "nope"],
    ["the list is empty", { graph_groups: [] }],
  ])("shows an empty graph when %s", async (_case, answer) => {
    const { postFetch, pending } = server();
    const store = createGraphStore({ postFetch });
    store.setList([ref("companies", ["c1"])]);
    pending[0]?.answer(answer);
    await settle();
    expect(store.getState()).toEqual({ status: "empty", groups: [] });
  });

  it("logs a failure and shows no groups", async () => {
    const { postFetch, pending } = server();
    const log = vi.fn();
    const store = createGraphStore({ postFetch, log });
    store.setList([ref("companies", ["c1"])]);
    const error = new Error("offline");
    pending[0]?.fail(error);
    await settle();
    expect(log).toHaveBeenCalledWith("GraphDrawer buildGraph:", error);
    expect(store.getState()).toEqual({ status: "empty", groups: [] });
  });
});

describe("readGraphGroups", () => {
  it("keys a group by key, else label, else place, and leaves out rows it cannot open", () => {
    const groups = readGraphGroups({
      graph_groups: [
        { key: "k", label: "L", rows: [{ entity: "order", id: 7, document_title: "SO-7" }] },
        { label: "Named", rows: [{ entity: "", id: "x" }, { entity: "zone" }] },
        { rows: "nope" },
      ],
    });
    expect(groups.map((g) => g.key)).toEqual(["k", "Named", "2"]);
    expect(groups[0]?.rows).toEqual([
      { entity: "order", id: "7", entity_label: "order", document_title: "SO-7" },
    ]);
    expect(groups[1]?.rows).toEqual([]);
    expect(groups[2]?.rows).toEqual([]);
  });
});
