// @vitest-environment happy-dom

import { act } from "react";
import { describe, expect, it } from "vitest";
import { mountRoot } from "../../client/testing/reactRoot.ts";
import type { UploadRow } from "../upload/rows.ts";
import type { LoomItem } from "./loom.ts";
import { EXECUTE_FUNCTION_EVENT, TreeList } from "./TreeList.tsx";

interface Pending {
  level: string | null;
  resolve: (items: LoomItem[]) => void;
}

function renderTree(uploadRows: readonly UploadRow[] = []) {
  const pending: Pending[] = [];
  const tables: LoomItem[] = [];
  const zones: LoomItem[] = [];
  const list = (level: string | null) =>
    new Promise<LoomItem[]>((resolve) => {
      pending.push({ level, resolve });
    });
  const { container, root } = mountRoot();
  act(() => {
    root.render(
      <TreeList
        list={list}
        uploadRows={uploadRows}
        activeTableId="t1"
        onTable={(item) => tables.push(item)}
        onZone={(item) => zones.push(item)}
        onNewImport={() => undefined}
      />,
    );
  });
  const answer = async (index: number, items: LoomItem[]) => {
    await act(async () => {
      pending[index]?.resolve(items);
      await Promise.resolve();
    });
  };
  const click = (label: string) => {
    const button = Array.from(container.querySelectorAll("button")).find((element) =>
      element.textContent.startsWith(label),
    );
    if (!button) throw new Error(`no button ${label}`);
    act(() => {
      button.click();
    });
  };
  const itemsText = () =>
    Array.from(
      container.querySelectorAll("[data-testid=tree-item]"),
      (element) => element.textContent,
    );
  const trailText = () => container.querySelector("[data-testid=tree-trail]")?.textContent;
  const text = () => container.textContent;
  return { pending, tables, zones, answer, click, itemsText, trailText, text, container };
}

const top: LoomItem[] = [
  { _id: "g1", loom_title: "Legacy", loom_kind: "Group", loom_readiness_score: 75 },
  { _id: "g2", loom_title: "Field", loom_kind: "Group", loom_readiness_score: 0 },
  { _id: "intake", loom_title: "Intake", loom_code: "" },
];

describe("TreeList", () => {
  it("shows the top level with readiness tags and opens a group into the trail", async () => {
    const tree = renderTree();
    expect(tree.text()).toContain("Loading…");
    await tree.answer(0, top);
    expect(tree.itemsText()).toEqual(["Legacy75%", "Field", "Intake"]);
    tree.click("Legacy");
    expect(tree.zones.map((item) => item._id)).toEqual(["g1"]);
    expect(tree.pending[1]?.level).toBe("g1");
    expect(tree.trailText()).toBe("ALL MODELSLegacy75%");
    await tree.answer(1, []);
    expect(tree.text()).toContain("No items here");
    tree.click("ALL MODELS");
    expect(tree.pending[2]?.level).toBeNull();
    expect(tree.trailText()).toBe("ALL MODELS");
  });

  it("shows only the second group's children when two quick clicks are answered in reverse order", async () => {
    const tree = renderTree();
    await tree.answer(0, top);
    tree.click("Legacy");
    tree.click("ALL MODELS");
    await tree.answer(2, top);
    tree.click("Field");
    await tree.answer(3, [{ _id: "t2", loom_title: "Orders", loom_kind: "Table" }]);
    await tree.answer(1, [{ _id: "t1", loom_title: "Customers", loom_kind: "Table" }]);
    expect(tree.itemsText()).toEqual(["Orders"]);
    expect(tree.trailText()).toBe("ALL MODELSField");
  });

  it("reports a table without changing the trail and marks the active table", async () => {
    const tree = renderTree();
    await tree.answer(0, [{ _id: "t1", loom_title: "Customers", loom_kind: "Dataset" }]);
    tree.click("Customers");
    expect(tree.tables.map((item) => item._id)).toEqual(["t1"]);
    expect(tree.pending).toHaveLength(1);
    expect(tree.container.querySelector(".intake-tree__item--active")?.textContent).toBe(
      "Customers",
    );
  });

  it("shows the upload rows at the intake level", async () => {
    const row: UploadRow = {
      id: "q1-1",
      name: "data.csv",
      type: "",
      sizeBytes: 2048,
      status: "uploading",
      progress: 40,
      source: "",
      createdAt: "",
      queued: true,
    };
    const tree = renderTree([row]);
    await tree.answer(0, top);
    tree.click("Intake");
    await tree.answer(1, []);
    const card = tree.container.querySelector("[data-testid=intake-row]");
    expect(card?.textContent).toBe("data.csv—2.0 KB40%");
    // A push reloads the level; the rows stay shown meanwhile.
    act(() => {
      window.dispatchEvent(
        new CustomEvent(EXECUTE_FUNCTION_EVENT, { detail: { functionName: "initZones" } }),
      );
    });
    expect(tree.pending).toHaveLength(3);
    expect(tree.container.querySelectorAll("[data-testid=intake-row]")).toHaveLength(1);
    expect(tree.text()).not.toContain("Loading…");
  });

  it.each([
    ["initZones", 2],
    ["somethingElse", 1],
  ])("reloads the current level on the push %j", async (functionName, loads) => {
    const tree = renderTree();
    await tree.answer(0, top);
    act(() => {
      window.dispatchEvent(new CustomEvent(EXECUTE_FUNCTION_EVENT, { detail: { functionName } }));
    });
    expect(tree.pending.map((entry) => entry.level)).toEqual(Array<null>(loads).fill(null));
  });
});
