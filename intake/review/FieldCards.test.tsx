// @vitest-environment happy-dom

import { act } from "react";
import { describe, expect, it } from "vitest";
import type { JsonObject } from "../../client/decode/json.ts";
import { mountRoot } from "../../client/testing/reactRoot.ts";
import { FieldCards } from "./FieldCards.tsx";

function render(fields: JsonObject[] | null, selectedId: string | null = null) {
  const chosen: string[] = [];
  const { container, root } = mountRoot();
  act(() => {
    root.render(
      <FieldCards
        title="Customers"
        fields={fields}
        selectedId={selectedId}
        onSelect={(id) => chosen.push(id)}
      />,
    );
  });
  return { container, chosen };
}

describe("FieldCards", () => {
  it.each([
    [null, "CustomersLoading…"],
    [[], "CustomersNo fields yet"],
  ])("shows the title and a note for the field list %j", (fields, text) => {
    expect(render(fields).container.textContent).toBe(text);
  });

  it("shows each field's tags and figures, highlights the selected one and selects on click", () => {
    const { container, chosen } = render(
      [
        {
          _id: "f1",
          loom_field_label: "Email",
          loom_field_data_type: "text",
          loom_migration_decision: "keep as reference",
          loom_target_field: "contact_email",
          loom_metrics: {
            loom_coverage_percent: 98,
            loom_duplicate_count: 1200,
            loom_invalid_count: 3,
          },
        },
        { _id: "f2", loom_title: "Fax" },
      ],
      "f2",
    );
    const cards = Array.from(container.querySelectorAll("[data-testid=field-card]"));
    expect(cards.map((card) => card.textContent)).toEqual([
      "Emailtextkeep as referencecov 98%dup 1,200inv 3con —contact_email",
      "Faxcov —%dup —inv —con —",
    ]);
    expect(cards[0]?.querySelector(".os-bg--yellow")?.textContent).toBe("keep as reference");
    expect(cards.map((card) => card.classList.contains("intake-field--selected"))).toEqual([
      false,
      true,
    ]);
    act(() => {
      (cards[0] as HTMLElement).click();
    });
    expect(chosen).toEqual(["f1"]);
  });
});
