// @vitest-environment happy-dom

import { act, type ReactElement } from "react";
import { describe, expect, it } from "vitest";
import { mountRoot } from "../../client/testing/reactRoot.ts";
import { FieldBrief, GroupBrief, TableBrief } from "./Briefs.tsx";

function render(element: ReactElement) {
  const { container, root } = mountRoot();
  act(() => {
    root.render(element);
  });
  const cards = () =>
    Array.from(container.querySelectorAll("[data-testid=brief-card]"), (card) =>
      card.getAttribute("data-title"),
    );
  const rows = () =>
    Array.from(container.querySelectorAll(".intake-brief__row"), (row) => row.textContent);
  return { container, cards, rows };
}

const group = {
  loom_kind: "Group",
  loom_status: "NeedsReview",
  loom_business_criticality: "High",
  loom_readiness_score: 74,
  loom_record_quality: { loom_total_records: 1234567 },
  loom_duplicate_risk: {
    loom_level: "Medium",
    loom_duplicate_groups: 4,
    loom_affected_records: 1500,
  },
  loom_field_decisions: { loom_total_fields: 9, loom_keep: 5, loom_rename: 0, loom_drop: 4 },
  loom_meta: { source_count: 2, table_count: 3, field_count: 9, completed_table_count: 1 },
  loom_key_issues: ["Dates in two formats"],
};

describe("briefs", () => {
  it("shows every card of a full group with counts and tags", () => {
    const { cards, rows, container } = render(<GroupBrief item={group} />);
    expect(cards()).toEqual([
      "",
      "Overview",
      "Inventory",
      "Duplicate Risk",
      "Field Decisions",
      "Key Issues",
    ]);
    expect(rows()).toEqual([
      "Sources2",
      "Tables3",
      "Fields9",
      "Completed1",
      "Groups4",
      "Affected Records1,500",
      "Keep5",
      "Drop4",
    ]);
    expect(container.textContent).toContain("1,234,567Records");
    expect(container.querySelector(".os-bg--yellow")?.textContent).toBe("NeedsReview");
  });

  it.each([
    ["a source", { ...group, loom_kind: "Source" }],
    ["a group with no sources", { ...group, loom_meta: { source_count: 0 } }],
  ])("leaves out the Sources row for %s", (_name, item) => {
    expect(render(<GroupBrief item={item} />).rows()).not.toContain("Sources2");
    expect(
      render(<GroupBrief item={item} />)
        .rows()
        .some((row) => row.startsWith("Sources")),
    ).toBe(false);
  });

  it("leaves out the cards whose rules fail for a bare group", () => {
    const { cards, container } = render(<GroupBrief item={{ loom_kind: "Group" }} />);
    expect(cards()).toEqual(["", "Overview", "Inventory"]);
    expect(container.textContent).toContain("Group—OverviewUnknown");
  });

  it("shows the table's decisions only when it has fields", () => {
    const table = {
      loom_field_decisions: { loom_total_fields: 2, loom_keep: 2 },
      loom_recommendation: "Migrate",
    };
    expect(render(<TableBrief item={table} />).cards()).toEqual(["Table Brief", "Field Decisions"]);
    expect(render(<TableBrief item={{}} />).cards()).toEqual(["Table Brief"]);
  });

  it("shows a field's target and relation", () => {
    const { cards, container } = render(
      <FieldBrief
        field={{
          loom_migration_decision: "merge",
          loom_target_field: "customer_id",
          loom_metrics: { loom_coverage_percent: 90, loom_null_count: 12000 },
          loom_relation: {
            loom_source_table: "Orders",
            loom_source_field: "cust",
            loom_target_table: "Customers",
            loom_target_field: "id",
            loom_relationship: "many to one",
          },
        }}
      />,
    );
    expect(cards()).toEqual(["Field Brief", "Target", "Relation"]);
    expect(container.querySelector("b")?.textContent).toBe("Orders · cust");
    expect(container.textContent).toContain("→ Customers · id");
    expect(container.textContent).toContain("90%Coverage—%Mapped");
    expect(container.textContent).toContain("12,000Nulls");
  });

  it("shows no relation without a source table", () => {
    expect(
      render(<FieldBrief field={{ loom_relation: { loom_target_table: "X" } }} />).cards(),
    ).toEqual(["Field Brief"]);
  });
});
