// @vitest-environment happy-dom

import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { mountRoot } from "../../client/testing/reactRoot.ts";
import type { Counts } from "./bars.ts";
import { CounterLists } from "./CounterLists.tsx";

const LINK = {
  _id: "l1",
  link_entity: "order",
  link_document_id: "o1",
  link_message: "look",
  created_by: { user_full_name: "Ada" },
};

const ANSWERS: Record<string, unknown> = {
  "api/linksFetch": { hits: [LINK] },
  "api/flagsFetch": {
    hits: [
      { _id: "f1", flag_message: "late", flag_document_entity: "order", flag_document_id: "o2" },
    ],
  },
  "api/remindersFetchAll": {},
  "api/linkSeen": { linkCount: 0 },
};

function renderCounters(counts: Partial<Counts> = {}) {
  const postFetch = vi.fn((path: string) => Promise.resolve(ANSWERS[path]));
  const openBox = vi.fn();
  const setLinkCount = vi.fn();
  const { container, root } = mountRoot();
  const render = (next: Partial<Counts>) => {
    act(() => {
      root.render(
        <CounterLists
          counts={{ linkCount: 2, flagCount: 1, reminderCount: 3, ...next }}
          postFetch={postFetch}
          entityMap={{ order: "Orders" }}
          openBox={openBox}
          setLinkCount={setLinkCount}
        />,
      );
    });
  };
  render(counts);
  const counter = (list: string) =>
    container.querySelector<HTMLButtonElement>(`[data-counter="${list}"]`);
  const popover = () => container.querySelector<HTMLElement>("[data-counter-list]");
  const click = async (element: Element | null) => {
    await act(async () => {
      element?.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true }));
      (element as HTMLElement | null)?.click();
      await Promise.resolve();
    });
  };
  return { container, postFetch, openBox, setLinkCount, render, counter, popover, click };
}

describe("CounterLists", () => {
  it("holds one list at a time, and a second click on its counter closes it", async () => {
    const { counter, popover, click } = renderCounters();
    await click(counter("links"));
    expect(popover()?.dataset.counterList).toBe("links");
    expect(counter("links")?.classList.contains("is-open")).toBe(true);
    await click(counter("flags"));
    expect(popover()?.dataset.counterList).toBe("flags");
    expect(popover()?.textContent).toContain("late");
    expect(counter("links")?.classList.contains("is-open")).toBe(false);
    await click(counter("flags"));
    expect(popover()).toBeNull();
  });

  it("shows Loading… until the answer and Nothing Here for an empty or failed one", async () => {
    const { counter, popover, click, postFetch } = renderCounters();
    let answer: (value: unknown) => void = () => undefined;
    postFetch.mockImplementationOnce(
      () =>
        new Promise((resolve) => {
          answer = resolve;
        }),
    );
    await click(counter("reminders"));
    expect(popover()?.textContent).toBe("Loading…");
    await act(async () => {
      answer({});
      await Promise.resolve();
    });
    expect(popover()?.textContent).toBe("Nothing Here");
    await click(counter("reminders"));
    postFetch.mockImplementationOnce(() => Promise.reject(new Error("down")));
    await click(counter("reminders"));
    expect(popover()?.textContent).toBe("Nothing Here");
  });

  it.each([
    ["Escape", () => document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }))],
    [
      "a press outside",
      () => document.body.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true })),
    ],
  ])("closes on %s", async (_name, press) => {
    const { counter, popover, click } = renderCounters();
    await click(counter("flags"));
    act(() => {
      press();
    });
    expect(popover()).toBeNull();
  });

  it("stays open for a press inside it", async () => {
    const { counter, popover, click } = renderCounters();
    await click(counter("flags"));
    act(() => {
      popover()?.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true }));
    });
    expect(popover()).not.toBeNull();
  });

  it("opens a chosen link's record, marks it seen, takes the new count and closes", async () => {
    const { counter, popover, click, openBox, postFetch, setLinkCount } = renderCounters();
    await click(counter("links"));
    await click(popover()?.querySelector('[data-counter-row="l1"]') ?? null);
    expect(openBox).toHaveBeenCalledWith("order", "o1", { extra: LINK });
    expect(postFetch).toHaveBeenCalledWith("api/linkSeen", { link_id: "l1" });
    expect(setLinkCount).toHaveBeenCalledWith(0);
    expect(popover()).toBeNull();
  });

  it("keeps an open list when its count falls to 0", async () => {
    const { counter, popover, click, render } = renderCounters();
    await click(counter("links"));
    render({ linkCount: 0 });
    expect(counter("links")).toBeNull();
    expect(popover()?.dataset.counterList).toBe("links");
  });
});
