import { describe, expect, it } from "vitest";
import { createSearchController, type SearchTimers } from "./searchController.ts";

/** Timers driven by the test: `advance` runs what is due. */
function fakeTimers() {
  let now = 0;
  let next = 0;
  const due = new Map<number, { at: number; run: () => void }>();
  const timers: SearchTimers = {
    setTimeout: (run, ms) => {
      due.set(++next, { at: now + ms, run });
      return next;
    },
    clearTimeout: (handle) => {
      due.delete(handle as number);
    },
  };
  const advance = (ms: number) => {
    now += ms;
    for (const [handle, timer] of [...due]) {
      if (timer.at <= now) {
        due.delete(handle);
        timer.run();
      }
    }
  };
  return { timers, advance };
}

interface Call {
  body: Record<string, unknown>;
  answer: (titles: string[]) => Promise<void>;
  fail: () => Promise<void>;
}

function setup(scope: Record<string, unknown> = {}) {
  const { timers, advance } = fakeTimers();
  const calls: Call[] = [];
  const controller = createSearchController({
    source: {
      scope,
      request: (body) =>
        new Promise((resolve, reject) => {
          calls.push({
            body,
            answer: async (titles) => {
              resolve({ hits: titles.map((title) => ({ _id: title, document_title: title })) });
              await Promise.resolve();
            },
            fail: async () => {
              reject(new Error("down"));
              await Promise.resolve();
            },
          });
        }),
    },
    timers,
  });
  const titles = () => controller.getState().hits.map((hit) => hit.title);
  /** Types a text and lets its search start. */
  const search = (text: string) => {
    controller.schedule(text);
    advance(250);
  };
  return { controller, calls, advance, titles, search };
}

describe("the search controller", () => {
  it("searches 250 ms after the last keystroke, with the scope of that moment", () => {
    const scope = { entity: "contact", parentId: "c1", tags: ["billing"] };
    const { controller, calls, advance } = setup(scope);
    controller.schedule("a");
    advance(200);
    controller.schedule("ab");
    advance(249);
    expect(calls).toEqual([]);
    advance(1);
    expect(calls.map((call) => call.body)).toEqual([
      { q: "ab", entity: "contact", parentId: "c1", tags: ["billing"] },
    ]);
  });

  it.each([
    ["in order", [0, 1, 2]],
    ["in reverse", [2, 1, 0]],
    ["latest first", [2, 0, 1]],
    ["latest in the middle", [0, 2, 1]],
  ])("shows only the latest search's hits when answers come %s", async (_name, order) => {
    const { controller, calls, titles, search } = setup();
    for (const text of ["a", "ab", "abc"]) search(text);
    for (const index of order) {
      await calls[index]?.answer([`hit for ${String(index)}`]);
      const latestCame = order.indexOf(2) <= order.indexOf(index);
      expect(titles()).toEqual(latestCame ? ["hit for 2"] : []);
      expect(controller.getState().searching).toBe(!latestCame);
    }
    expect(controller.getState().open).toBe(true);
  });

  it("shows the empty list when the latest search fails, and ignores an earlier failure", async () => {
    const { controller, calls, titles, search } = setup();
    search("a");
    await calls[0]?.answer(["first"]);
    search("ab");
    search("abc");
    await calls[1]?.fail();
    expect(titles()).toEqual(["first"]);
    expect(controller.getState().searching).toBe(true);
    await calls[2]?.fail();
    expect(controller.getState()).toEqual({ hits: [], open: true, searching: false });
  });

  it("after a pick, neither a waiting nor a running search shows its answer", async () => {
    const { controller, calls, advance, titles, search } = setup();
    search("a");
    controller.schedule("ab");
    controller.pick();
    advance(1000);
    expect(calls).toHaveLength(1);
    await calls[0]?.answer(["late"]);
    expect(titles()).toEqual([]);
    expect(controller.getState()).toEqual({ hits: [], open: false, searching: false });
  });

  it("closes keeping the hits and opens again on request", async () => {
    const { controller, calls, titles, search } = setup();
    search("a");
    await calls[0]?.answer(["x"]);
    controller.close();
    expect(controller.getState().open).toBe(false);
    controller.open();
    expect(controller.getState().open).toBe(true);
    expect(titles()).toEqual(["x"]);
  });

  it("drops pending and running searches when disposed", async () => {
    const { controller, calls, advance, titles, search } = setup();
    search("a");
    controller.schedule("ab");
    controller.dispose();
    advance(1000);
    await calls[0]?.answer(["late"]);
    expect(calls).toHaveLength(1);
    expect(titles()).toEqual([]);
  });
});
