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

type PostFetch = (path: string, body?: unknown) => Promise<unknown>;

function render(
  start: DocRecord,
  section: Section = CONTACT,
  postFetch = vi.fn<PostFetch>(() => new Promise<unknown>(() => undefined)),
) {
  const { container, root } = mountRoot();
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
  return { container, input, changes, postFetch };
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

describe("AutocompleteField choosing", () => {
  it("stores the server's record for a hit with a model, the box disabled meanwhile", async () => {
    vi.useFakeTimers();
    try {
      let giveDoc: (answer: unknown) => void = () => undefined;
      const postFetch = vi.fn<PostFetch>((path) =>
        path === "api/searchMaster"
          ? Promise.resolve({ hits: [{ ...ann, document_model: "contact" }] })
          : new Promise((resolve) => (giveDoc = resolve)),
      );
      const { input, changes } = render({ order_company: company }, CONTACT, postFetch);
      typeInto(input, "Ann");
      await act(async () => {
        await vi.advanceTimersByTimeAsync(250);
      });
      expect(postFetch).toHaveBeenCalledWith("api/searchMaster", {
        q: "Ann",
        entity: "contact",
        parentId: "c1",
      });
      const option = document.querySelector<HTMLElement>(".ac__dropdown .ac__option");
      act(() => {
        option?.click();
      });
      expect(input.disabled).toBe(true);
      expect(postFetch).toHaveBeenLastCalledWith("api/selectedDocument", {
        document_id: "p1",
        document_model: "contact",
      });
      const doc = { _id: "p1", document_title: "Ann Lee", contact_email: "ann@example.com" };
      await act(async () => {
        giveDoc({ doc });
        await Promise.resolve();
      });
      expect(changes).toEqual([["order_contact", doc]]);
      expect(input.disabled).toBe(false);
      expect(input.value).toBe("Ann Lee");
    } finally {
      vi.useRealTimers();
    }
  });
});
