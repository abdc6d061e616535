import { describe, expect, it } from "vitest";
import { createChunkPlanner, type Chunk } from "./chunks.ts";

const keys = (from: number, to: number) =>
  Array.from({ length: to - from }, (_, index) => `r${from + index}`);
const sizes = (chunks: Chunk[]) => chunks.map((chunk) => chunk.keys.length);
/** The run id of every row, by key. */
const runs = (chunks: Chunk[]) =>
  new Map(chunks.flatMap((chunk) => chunk.keys.map((key) => [key, chunk.id])));

describe("the runs of a card list", () => {
  it("cuts a first list into runs of the size, in list order", () => {
    const chunks = createChunkPlanner(4).plan(keys(0, 10));
    expect(sizes(chunks)).toEqual([4, 4, 2]);
    expect(chunks.flatMap((chunk) => chunk.keys)).toEqual(keys(0, 10));
    expect(new Set(chunks.map((chunk) => chunk.id)).size).toBe(3);
  });

  it("draws short lists and empty lists as one run or none", () => {
    const planner = createChunkPlanner(4);
    expect(sizes(planner.plan(keys(0, 8)))).toEqual([8]);
    expect(planner.plan([])).toEqual([]);
  });

  it.each([
    ["a row added first", ["new", ...keys(0, 12)], "new", "r0"],
    ["a row added last", [...keys(0, 12), "new"], "new", "r11"],
    ["a row added in the middle", [...keys(0, 6), "new", ...keys(6, 12)], "new", "r5"],
  ])("keeps every known row in its run after %s", (_name, next, added, beside) => {
    const planner = createChunkPlanner(4);
    const before = runs(planner.plan(keys(0, 12)));
    const after = runs(planner.plan(next));
    for (const key of keys(0, 12)) expect(after.get(key)).toBe(before.get(key));
    expect(after.get(added)).toBe(after.get(beside));
  });

  it("keeps the other rows in their runs when rows are removed, and drops an emptied run", () => {
    const planner = createChunkPlanner(4);
    const before = planner.plan(keys(0, 12));
    const next = keys(0, 12).filter((key) => !["r1", "r4", "r5", "r6", "r7"].includes(key));
    const after = planner.plan(next);
    expect(after.map((chunk) => chunk.id)).toEqual([before[0]?.id, before[2]?.id]);
    expect(sizes(after)).toEqual([3, 4]);
  });

  it("splits a run grown past twice its size, the first part keeping its id", () => {
    const planner = createChunkPlanner(2);
    const first = planner.plan(keys(0, 4));
    const after = planner.plan(["a", "b", "c", ...keys(0, 4)]);
    expect(after[0]?.id).toBe(first[0]?.id);
    expect(sizes(after)).toEqual([2, 2, 2, 1]);
    expect(after.flatMap((chunk) => chunk.keys)).toEqual(["a", "b", "c", ...keys(0, 4)]);
  });

  it("gives a run a new id where its rows come back after another run (rows moved), so no id repeats", () => {
    const planner = createChunkPlanner(2);
    planner.plan(keys(0, 8)); // runs [r0 r1] [r2 r3] [r4 r5] [r6 r7]
    const after = planner.plan(["r0", "r2", "r1", "r3", ...keys(4, 8)]);
    expect(after.map((chunk) => chunk.keys)).toEqual([
      ["r0"],
      ["r2"],
      ["r1"],
      ["r3"],
      ["r4", "r5"],
      ["r6", "r7"],
    ]);
    expect(new Set(after.map((chunk) => chunk.id)).size).toBe(6);
  });
});
