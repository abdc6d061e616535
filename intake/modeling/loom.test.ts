import { describe, expect, it } from "vitest";
import { createLevelLoads } from "./levelLoads.ts";
import { INTAKE_ITEM, listLoomLevel, readinessTag, type LoomItem } from "./loom.ts";
import { currentLevel, cutTrail } from "./trail.ts";

describe("loom levels", () => {
  it.each([
    [0, null],
    [undefined, null],
    ["80", null],
    [49, { text: "49%", className: "os-bg--red" }],
    [50, { text: "50%", className: "os-bg--yellow" }],
    [74, { text: "74%", className: "os-bg--yellow" }],
    [75, { text: "75%", className: "os-bg--green" }],
    [92, { text: "92%", className: "os-bg--green" }],
  ])("tags a readiness of %j as %j", (score, tag) => {
    expect(readinessTag(score)).toEqual(tag);
  });

  it.each([
    [null, {}, ["g1", "g2", "intake"]],
    ["g1", { parentId: "g1" }, ["g1", "g2"]],
  ])("lists level %j without unclassified items", async (level, body, ids) => {
    const sent: unknown[] = [];
    const items = await listLoomLevel((path, request) => {
      sent.push([path, request]);
      return Promise.resolve({
        items: [
          { _id: "g1" },
          { _id: "u", loom_kind: "Unclassified" },
          { _id: "g2", loom_kind: "Group" },
        ],
      });
    }, level);
    expect(sent).toEqual([["api/loomChildrenFetch", body]]);
    expect(items.map((item) => item._id)).toEqual(ids);
  });

  it("lists only the intake item for a top level without items", async () => {
    expect(await listLoomLevel(() => Promise.resolve({}), null)).toEqual([INTAKE_ITEM]);
  });

  it.each([
    [-1, []],
    [0, ["a"]],
    [1, ["a", "b"]],
  ])("cuts the trail after entry %d", (index, ids) => {
    const trail = [
      { id: "a", title: "A" },
      { id: "b", title: "B" },
      { id: "c", title: "C" },
    ];
    const cut = cutTrail(trail, index);
    expect(cut.map((entry) => entry.id)).toEqual(ids);
    expect(currentLevel(cut)).toBe(ids.at(-1) ?? null);
  });
});

function deferredList() {
  const pending = new Map<
    string | null,
    { resolve: (items: LoomItem[]) => void; reject: (e: Error) => void }
  >();
  const list = (level: string | null) =>
    new Promise<LoomItem[]>((resolve, reject) => {
      pending.set(level, { resolve, reject });
    });
  return { list, pending };
}

describe("level loads", () => {
  it("shows the latest load's items whatever order the answers arrive in", async () => {
    const { list, pending } = deferredList();
    const loads = createLevelLoads(list, () => undefined);
    const first = loads.load("g1");
    const second = loads.load("g2");
    expect(loads.state().loading).toBe(true);
    pending.get("g2")?.resolve([{ _id: "child-of-g2" }]);
    await second;
    pending.get("g1")?.resolve([{ _id: "child-of-g1" }]);
    await first;
    expect(loads.state()).toEqual({ items: [{ _id: "child-of-g2" }], loading: false });
  });

  it("logs a failure of the latest load and keeps the previous items; a stale failure is silent", async () => {
    const { list, pending } = deferredList();
    const logs: string[] = [];
    const loads = createLevelLoads(list, (prefix) => logs.push(prefix));
    const top = loads.load(null);
    pending.get(null)?.resolve([{ _id: "g1" }]);
    await top;
    const stale = loads.load("old");
    const latest = loads.load("g1");
    pending.get("old")?.reject(new Error("late"));
    await stale;
    pending.get("g1")?.reject(new Error("down"));
    await latest;
    expect(logs).toEqual(["TreeList loadLevel error:"]);
    expect(loads.state()).toEqual({ items: [{ _id: "g1" }], loading: false });
  });

  it("drops an answer that arrives after the tree closed", async () => {
    const { list, pending } = deferredList();
    const loads = createLevelLoads(list, () => undefined);
    const load = loads.load(null);
    loads.close();
    pending.get(null)?.resolve([{ _id: "late" }]);
    await load;
    expect(loads.state().items).toEqual([]);
  });
});
