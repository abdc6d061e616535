import { describe, expect, it, vi } from "vitest";
import { createZoneTree, readZones, type Zone } from "./zoneTree.ts";

const zone = (id: string): Zone => ({ _id: id, zone_title: id.toUpperCase(), zone_code: id });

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
  return { postFetch, pending, bodies: () => pending.map((p) => p.body) };
}

const settle = () => new Promise((done) => setTimeout(done, 0));

/** A shown tree at the trail `a > b > c` (each level answered). */
async function treeAtDepth() {
  const srv = server();
  const tree = createZoneTree({ postFetch: srv.postFetch });
  tree.show();
  for (const id of ["a", "b", "c"]) tree.enter(zone(id));
  for (const request of srv.pending) request.answer({ zones: [] });
  await settle();
  srv.pending.length = 0;
  return { tree, srv };
}

describe("the zone tree", () => {
  it("loads the top level on showing, with an empty body", async () => {
    const { postFetch, pending } = server();
    const tree = createZoneTree({ postFetch });
    tree.show();
    expect(postFetch).toHaveBeenCalledWith("api/initZones", {});
    expect(tree.getState().loading).toBe(true);
    pending[0]?.answer({ zones: [zone("n"), { zone_title: "no id" }] });
    await settle();
    expect(tree.getState()).toEqual({ trail: [], zones: [zone("n")], loading: false });
  });

  it.each([
    ["ALL ZONES", "all" as const, [], {}],
    ["the first of three", 0, ["a"], { zone_parent_id: "a" }],
    ["the middle one", 1, ["a", "b"], { zone_parent_id: "b" }],
  ])("a click on %s cuts the trail and loads the level under it", async (_c, at, trail, body) => {
    const { tree, srv } = await treeAtDepth();
    tree.clickTrail(at);
    expect(tree.getState().trail.map((z) => z._id)).toEqual(trail);
    expect(srv.bodies()).toEqual([body]);
  });

  it.each([
    ["the last trail entry", 2],
    ["a place past the trail", 5],
  ])("a click on %s does nothing", async (_c, at) => {
    const { tree, srv } = await treeAtDepth();
    tree.clickTrail(at);
    expect(tree.getState().trail).toHaveLength(3);
    expect(srv.pending).toHaveLength(0);
  });

  it("a click on ALL ZONES at the top level does nothing", () => {
    const { postFetch } = server();
    const tree = createZoneTree({ postFetch });
    tree.show();
    tree.clickTrail("all");
    expect(postFetch).toHaveBeenCalledTimes(1);
  });

  it("shows only the answer of the latest request after two quick clicks", async () => {
    const { postFetch, pending } = server();
    const tree = createZoneTree({ postFetch });
    tree.show();
    pending[0]?.answer({ zones: [zone("a")] });
    await settle();
    tree.enter(zone("a"));
    tree.enter(zone("b"));
    pending[2]?.answer({ zones: [zone("under-b")] });
    await settle();
    expect(tree.getState().loading).toBe(false);
    pending[1]?.answer({ zones: [zone("under-a")] });
    await settle();
    expect(tree.getState()).toEqual({
      trail: [zone("a"), zone("b")],
      zones: [zone("under-b")],
      loading: false,
    });
  });

  it("keeps loading while a later request is open, even when an older one ends", async () => {
    const { postFetch, pending } = server();
    const tree = createZoneTree({ postFetch });
    tree.show();
    tree.enter(zone("a"));
    pending[0]?.answer({ zones: [zone("top")] });
    await settle();
    expect(tree.getState()).toMatchObject({ zones: [], loading: true });
  });

  it("logs a failure and keeps the previous zones", async () => {
    const srv = server();
    const log = vi.fn();
    const tree = createZoneTree({ postFetch: srv.postFetch, log });
    tree.show();
    srv.pending[0]?.answer({ zones: [zone("a")] });
    await settle();
    tree.enter(zone("a"));
    const error = new Error("offline");
    srv.pending[1]?.fail(error);
    await settle();
    expect(log).toHaveBeenCalledWith("WorkTree loadLevel error:", error);
    expect(tree.getState()).toEqual({ trail: [zone("a")], zones: [zone("a")], loading: false });
  });

  it("ignores answers that arrive after it was hidden", async () => {
    const { postFetch, pending } = server();
    const tree = createZoneTree({ postFetch });
    tree.show();
    tree.hide();
    pending[0]?.answer({ zones: [zone("a")] });
    await settle();
    expect(tree.getState().zones).toEqual([]);
  });

  it.each([
    ["initZones reloads the current level", "initZones", [{ zone_parent_id: "c" }]],
    ["another function name changes nothing", "initMaps", []],
  ])("%s", async (_c, name, bodies) => {
    const { tree, srv } = await treeAtDepth();
    tree.executeFunction(name);
    expect(srv.bodies()).toEqual(bodies);
    expect(tree.getState().trail.map((z) => z._id)).toEqual(["a", "b", "c"]);
  });

  it("reloads the top level on initZones with an empty trail", () => {
    const { postFetch } = server();
    const tree = createZoneTree({ postFetch });
    tree.show();
    tree.executeFunction("initZones");
    expect(postFetch).toHaveBeenLastCalledWith("api/initZones", {});
  });

  it("adds a zone under the current zone, and with no defaults at the top", async () => {
    const { tree } = await treeAtDepth();
    expect(tree.newZoneDefaults()).toEqual({ zone_parent: "c" });
    tree.clickTrail("all");
    expect(tree.newZoneDefaults()).toBeUndefined();
  });
});

describe("readZones", () => {
  it.each([
    ["not an object", "x", []],
    ["zones not a list", { zones: {} }, []],
    [
      "a numeric id and missing texts",
      { zones: [{ _id: 4 }] },
      [{ _id: "4", zone_title: "", zone_code: "" }],
    ],
  ])("reads %s", (_c, answer, zones) => {
    expect(readZones(answer)).toEqual(zones);
  });
});
