// @vitest-environment happy-dom

import { act, useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { createClientStorage, memoryStore } from "../../client/storage/index.ts";
import { mountRoot } from "../../client/testing/reactRoot.ts";
import { typeInto } from "./typeInto.ts";
import { ConfigProvider } from "../config/ConfigProvider.tsx";
import { createConfigStore } from "../config/configStore.ts";
import type { Section } from "../decode/schema.ts";
import { createPlacementStore } from "../placement/placementStore.ts";
import { WorkSpaceProvider } from "../placement/WorkSpaceProvider.tsx";
import { createWorkspaceRegistry } from "../workspace/registry.ts";
import type { DocRecord } from "../workspace/types.ts";
import { AutocompleteField } from "./AutocompleteField.tsx";

const CONTACT: Section = {
  section_type: "autocomplete_fragment",
  section_key: "order_contact",
  section_label: "Contact",
  section_entity: "contact",
  section_parent_id_key: "order_company",
  section_disabled_placeholder: "choose the company first",
  section_new: true,
  section_helper_button: {
    section_button_label: "unassign",
    section_button_key: "order_contact",
    section_button_vale: null,
  },
};

function render(start: DocRecord, section: Section = CONTACT) {
  const { container, root } = mountRoot();
  const postFetch = vi.fn(() => new Promise<unknown>(() => undefined));
  const config = createConfigStore({ postFetch, log: vi.fn() });
  const placement = createPlacementStore({ storage: createClientStorage(() => memoryStore()) });
  const changes: [string, unknown][] = [];
  function Holder() {
    const [record, setRecord] = useState<DocRecord>(start);
    return (
      <AutocompleteField
        section={section}
        value={record[section.section_key ?? ""]}
        record={record}
        readOnly={false}
        globalSelects={{}}
        onChange={(key, value) => {
          changes.push([key, value]);
          setRecord((current) => ({ ...current, [key]: value }));
        }}
      />
    );
  }
  act(() => {
    root.render(
      <WorkSpaceProvider store={placement} registry={createWorkspaceRegistry()}>
        <ConfigProvider store={config}>
          <Holder />
        </ConfigProvider>
      </WorkSpaceProvider>,
    );
  });
  const input = container.querySelector("input");
  if (!input) throw new Error("no input");
  return { container, input, changes };
}

const company = { _id: "c1", document_title: "Acme" };
const ann = { _id: "p1", document_title: "Ann Lee" };

describe("AutocompleteField", () => {
  it("clears a chosen record as soon as the user types", () => {
    const { input, changes, container } = render({ order_company: company, order_contact: ann });
    expect(input.value).toBe("Ann Lee");
    expect(container.querySelector("[aria-label=Open]")).not.toBeNull();
    typeInto(input, "Ann Le");
    expect(changes).toEqual([["order_contact", null]]);
    expect(input.value).toBe("Ann Le");
    // No record chosen: the new button replaces the open button.
    expect(container.querySelector("[aria-label=Open]")).toBeNull();
    expect(container.querySelector("[aria-label=New]")).not.toBeNull();
  });

  it("is disabled with its placeholder until the parent is chosen", () => {
    const { input } = render({});
    expect(input.disabled).toBe(true);
    expect(input.placeholder).toBe("choose the company first");
    expect(input.classList.contains("sw-input-readonly")).toBe(true);
  });

  it("reports the label button's value for its key, and the text follows", () => {
    const { input, changes, container } = render({ order_company: company, order_contact: ann });
    const button = container.querySelector<HTMLButtonElement>(".os-btn--label");
    expect(button?.textContent).toBe("unassign");
    act(() => {
      button?.click();
    });
    expect(changes).toEqual([["order_contact", null]]);
    expect(input.value).toBe("");
  });
});
