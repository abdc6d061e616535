// @vitest-environment happy-dom

import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { mountRoot } from "../../client/testing/reactRoot.ts";
import { EXECUTE_FUNCTION_EVENT, ZoneTree } from "./ZoneTree.tsx";

const ZONES: Record<string, { _id: string; zone_title: string; zone_code: string }[]> = {
  top: [
    { _id: "r1", zone_title: "North", zone_code: "N" },
    { _id: "r2", zone_title: "South", zone_code: "S" },
  ],
  r1: [{ _id: "c1", zone_title: "Harbour", zone_code: "N-1" }],
};

async function mountTree() {
  const { container, root } = mountRoot();
  const postFetch = vi.fn((_path: string, body?: unknown) => {
    const parent = (body as { zone_parent_id?: string }).zone_parent_id ?? "top";
    return Promise.resolve({ zones: ZONES[parent] ?? [] });
  });
  const openRecord = vi.fn();
  const newRecord = vi.fn();
  const events = new EventTarget();
  await act(async () => {
    root.render(
      <ZoneTree
        postFetch={postFetch}
        openRecord={openRecord}
        newRecord={newRecord}
        activeId="r2"
        events={events}
      />,
    );
    await Promise.resolve();
  });
  const click = async (css: string) => {
    const element = container.querySelector<HTMLElement>(css);
    if (!element) throw new Error(`no ${css}`);
    await act(async () => {
      element.click();
      await Promise.resolve();
    });
  };
  const raise = async (functionName: string) => {
    await act(async () => {
      events.dispatchEvent(new CustomEvent(EXECUTE_FUNCTION_EVENT, { detail: { functionName } }));
      await Promise.resolve();
    });
  };
  const text = () => container.textContent;
  return { container, postFetch, openRecord, newRecord, click, raise, text };
}

describe("ZoneTree", () => {
  it("shows the level's cards with titles and codes and marks the left dock's zone", async () => {
    const { container, text } = await mountTree();
    expect(text()).toContain("ALL ZONES");
    expect(text()).toContain("North");
    expect(text()).toContain("N");
    expect(container.querySelector(".tile-card--active")?.getAttribute("data-zone-id")).toBe("r2");
  });

  it("enters a zone, opens one without entering, and adds under the current zone", async () => {
    const { click, text, openRecord, newRecord, postFetch } = await mountTree();
    await click('[data-zone-id="r1"]');
    expect(text()).toContain("Harbour");
    await click('[data-zone-id="c1"] [data-zone-open]');
    expect(openRecord).toHaveBeenCalledWith("zone", "c1");
    expect(postFetch).toHaveBeenCalledTimes(2);
    await click("[data-zone-add]");
    expect(newRecord).toHaveBeenCalledWith({ zone_parent: "r1" });
    await click('[data-zone-id="c1"]');
    expect(text()).toContain("No zones here");
    await click('[data-zone-crumb="all"]');
    await click("[data-zone-add]");
    expect(newRecord).toHaveBeenLastCalledWith(undefined);
  });

  it.each([
    ["initZones reloads the level", "initZones", 2],
    ["another name changes nothing", "initMaps", 1],
  ])("a server request to run a function: %s", async (_c, name, calls) => {
    const { raise, postFetch } = await mountTree();
    await raise(name);
    expect(postFetch).toHaveBeenCalledTimes(calls);
  });
});
