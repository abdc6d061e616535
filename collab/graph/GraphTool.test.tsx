// @vitest-environment happy-dom

import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { mountRoot } from "../../client/testing/reactRoot.ts";
import type { GraphRef } from "../../records/index.ts";
import { testToolContext } from "../windows/testing.ts";
import { GraphTool } from "./GraphTool.tsx";

const REF: GraphRef = {
  graph_key: "company",
  graph_label: "Company",
  graph_entity: "company",
  graph_ids: ["c1"],
};

async function mountTool(graphList: GraphRef[], answer: unknown = {}) {
  const { container, root } = mountRoot();
  const postFetch = vi.fn(() => Promise.resolve(answer));
  const openRecord = vi.fn();
  const context = testToolContext({ postFetch, openRecord, graphList });
  await act(async () => {
    root.render(<GraphTool context={context} />);
    await Promise.resolve();
  });
  return { container, postFetch, openRecord };
}

describe("GraphTool", () => {
  it("shows Empty Graph for a record without references and asks nothing", async () => {
    const { container, postFetch } = await mountTool([]);
    expect(container.textContent).toContain("Empty Graph");
    expect(postFetch).not.toHaveBeenCalled();
  });

  it("draws one table per group and opens a row's record", async () => {
    const { container, openRecord } = await mountTool([REF], {
      graph_groups: [
        {
          key: "company",
          label: "Company",
          rows: [{ entity: "company", id: "c1", entity_label: "Company", document_title: "Acme" }],
        },
        {
          key: "crew",
          label: "Crew",
          rows: [{ entity: "staff", id: "s1", entity_label: "Staff", document_title: "Ann" }],
        },
      ],
    });
    const tables = container.querySelectorAll(".graph-tool__table");
    expect([...tables].map((table) => table.querySelector("th")?.textContent)).toEqual([
      "Company",
      "Crew",
    ]);
    const row = container.querySelector<HTMLElement>('[data-graph-row="staff:s1"]');
    expect(row?.textContent).toBe("StaffAnn");
    act(() => {
      row?.click();
    });
    expect(openRecord).toHaveBeenCalledWith("staff", "s1");
  });
});
