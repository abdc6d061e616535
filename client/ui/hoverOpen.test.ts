import { describe, expect, it } from "vitest";
import { createHoverOpen, HOVER_CLOSE_DELAY_MS, type HoverTimers } from "./hoverOpen.ts";

/** Timers that run only when the test says time has passed. */
function manualTimers() {
  let now = 0;
  let next = 0;
  const pending = new Map<number, { at: number; run: () => void }>();
  const timers: HoverTimers = {
    setTimeout(run, ms) {
      next += 1;
      pending.set(next, { at: now + ms, run });
      return next;
    },
    clearTimeout(handle) {
      pending.delete(handle as number);
    },
  };
  function advance(ms: number) {
    now += ms;
    for (const [id, timer] of [...pending]) {
      if (timer.at <= now) {
        pending.delete(id);
        timer.run();
      }
    }
  }
  return { timers, advance, pendingCount: () => pending.size };
}

function fresh() {
  const clock = manualTimers();
  const changes: boolean[] = [];
  const hover = createHoverOpen((open) => changes.push(open), { timers: clock.timers });
  return { hover, changes, ...clock };
}

describe("createHoverOpen", () => {
  it("opens at once on enter and closes only after the delay on leave", () => {
    const { hover, changes, advance } = fresh();
    hover.enter();
    expect(hover.isOpen()).toBe(true);
    hover.leave();
    advance(HOVER_CLOSE_DELAY_MS - 1);
    expect(hover.isOpen()).toBe(true);
    advance(1);
    expect(hover.isOpen()).toBe(false);
    expect(changes).toEqual([true, false]);
  });

  it("stays open when the pointer comes back before the delay (button to panel)", () => {
    const { hover, changes, advance } = fresh();
    hover.enter();
    hover.leave();
    advance(60);
    hover.enter();
    advance(HOVER_CLOSE_DELAY_MS * 2);
    expect(hover.isOpen()).toBe(true);
    expect(changes).toEqual([true]);
  });

  it("closes at once when an entry is chosen, and a later leave changes nothing", () => {
    const { hover, changes, advance } = fresh();
    hover.enter();
    hover.close();
    hover.leave();
    advance(HOVER_CLOSE_DELAY_MS);
    expect(changes).toEqual([true, false]);
  });

  it("drops a pending close when disposed", () => {
    const { hover, advance, pendingCount } = fresh();
    hover.enter();
    hover.leave();
    hover.dispose();
    expect(pendingCount()).toBe(0);
    advance(HOVER_CLOSE_DELAY_MS);
    expect(hover.isOpen()).toBe(true);
  });
});
