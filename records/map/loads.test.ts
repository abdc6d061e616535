import { describe, expect, it } from "vitest";
import { createMapLoads, LOAD_ERROR_PREFIX, STILL_MS, type Timers } from "./loads.ts";
import type { Bounds } from "./renderer.ts";

/** Timers driven by the test: `advance` runs what falls due. */
function manualTimers() {
  let now = 0;
  let next = 1;
  const pending = new Map<number, { at: number; run: () => void }>();
  const timers: Timers = {
    setTimeout(run, ms) {
      const id = next++;
      pending.set(id, { at: now + ms, run });
      return id;
    },
    clearTimeout(handle) {
      pending.delete(handle as number);
    },
  };
  return {
    timers,
    advance(ms: number) {
      now += ms;
      for (const [id, entry] of [...pending]) {
        if (entry.at <= now) {
          pending.delete(id);
          entry.run();
        }
      }
    },
  };
}

function deferred() {
  let resolve!: (value: unknown) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<unknown>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

const settle = () => new Promise((done) => setTimeout(done, 0));

function setup() {
  const clock = manualTimers();
  const calls: { body: unknown; answer: ReturnType<typeof deferred> }[] = [];
  const logged: [string, unknown][] = [];
  let view: Bounds = { sw: [-87, 35], ne: [-86, 36] };
  const loads = createMapLoads({
    post: (_path, body) => {
      const answer = deferred();
      calls.push({ body, answer });
      return answer.promise;
    },
    bounds: () => view,
    log: (prefix, error) => logged.push([prefix, error]),
    timers: clock.timers,
  });
  return {
    loads,
    clock,
    calls,
    logged,
    moveTo: (bounds: Bounds) => {
      view = bounds;
      loads.moved();
    },
  };
}

const location = (id: string) => ({
  _id: id,
  location_loc: { type: "Point", coordinates: [-86, 35] },
});

describe("createMapLoads", () => {
  it("sends one request 300 ms after the last of a quick pan and zoom, for the bounds then in view", () => {
    const { clock, calls, moveTo } = setup();
    moveTo({ sw: [-88, 35], ne: [-87, 36] });
    clock.advance(STILL_MS - 100);
    moveTo({ sw: [-87.5, 35.2], ne: [-86.5, 36.2] });
    clock.advance(STILL_MS - 1);
    expect(calls).toEqual([]);
    clock.advance(1);
    expect(calls.map((c) => c.body)).toEqual([
      { bounds: { sw: [-87.5, 35.2], ne: [-86.5, 36.2] } },
    ]);
  });

  it("keeps the locations and their count, and shows loading until the answer", async () => {
    const { loads, clock, calls } = setup();
    loads.moved();
    clock.advance(STILL_MS);
    expect(loads.getState().loading).toBe(true);
    calls[0]?.answer.resolve({ locations: [location("a"), { _id: "no-point" }] });
    await settle();
    expect(loads.getState()).toEqual({
      locations: [location("a"), { _id: "no-point" }],
      count: 2,
      loading: false,
    });
  });

  it("drops a stale answer, and its failure, while the latest load runs", async () => {
    const { loads, clock, calls, logged } = setup();
    loads.moved();
    clock.advance(STILL_MS);
    loads.moved();
    clock.advance(STILL_MS);
    calls[0]?.answer.resolve({ locations: [location("old")] });
    await settle();
    expect(loads.getState()).toMatchObject({ count: 0, loading: true });

    loads.moved();
    clock.advance(STILL_MS);
    calls[1]?.answer.reject(new Error("late failure"));
    await settle();
    expect(logged).toEqual([]);
    expect(loads.getState().loading).toBe(true);

    calls[2]?.answer.resolve({ locations: [location("new")] });
    await settle();
    expect(loads.getState()).toMatchObject({ count: 1, loading: false });
  });

  it("keeps the previous locations after a failed load and writes the log line", async () => {
    const { loads, clock, calls, logged } = setup();
    loads.moved();
    clock.advance(STILL_MS);
    calls[0]?.answer.resolve({ locations: [location("a")] });
    await settle();
    loads.moved();
    clock.advance(STILL_MS);
    const failure = new Error("offline");
    calls[1]?.answer.reject(failure);
    await settle();
    expect(logged).toEqual([[LOAD_ERROR_PREFIX, failure]]);
    expect(loads.getState()).toMatchObject({ count: 1, loading: false });
  });

  it("sends nothing once disposed and ignores an answer still on the way", async () => {
    const { loads, clock, calls } = setup();
    loads.moved();
    clock.advance(STILL_MS);
    loads.moved();
    loads.dispose();
    clock.advance(STILL_MS);
    expect(calls).toHaveLength(1);
    calls[0]?.answer.resolve({ locations: [location("a")] });
    await settle();
    expect(loads.getState().count).toBe(0);
  });
});
