// @vitest-environment happy-dom

import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { RequestError } from "../../client/request/request.ts";
import { mountRoot } from "../../client/testing/reactRoot.ts";
import { createWorkspaceRegistry } from "../workspace/registry.ts";
import { WorkspaceRegistryProvider } from "../workspace/WorkspaceRegistryProvider.tsx";
import { DocumentView } from "./DocumentView.tsx";

const SCHEMA = {
  sections: [
    { section_type: "text_fragment", section_key: "name", section_label: "Name" },
    { section_type: "text_fragment", section_key: "phone", section_label: "Phone" },
  ],
  calculations: [] as unknown[],
  can_save: true,
};
const STORED = { _id: "7", document_revision: 1, name: "Acme", phone: "555-0100", city: "Ogden" };
const CURRENT = { ...STORED, document_revision: 2, name: "Acme Ltd", city: "Shelbyville" };

async function refusedOnce() {
  const edits: unknown[] = [];
  const postFetch = vi.fn((path: string, body?: unknown) => {
    if (path === "api/crudFetch") {
      return Promise.resolve({ ...STORED, box_config: { workspaceSchema: SCHEMA } });
    }
    edits.push(body);
    if (edits.length > 1)
      return Promise.resolve({ document: (body as { document: unknown }).document });
    return Promise.reject(
      new RequestError("changed meanwhile", 409, {
        answer: {
          error: "changed meanwhile",
          conflicts: [
            { field: "name", mine: "Mine", theirs: "Acme Ltd", base: "Acme" },
            { field: "city", mine: "Ogdenville", theirs: "Shelbyville", base: "Ogden" },
          ],
          current: CURRENT,
        },
      }),
    );
  });
  const registry = createWorkspaceRegistry();
  const { container, root } = mountRoot();
  await act(async () => {
    root.render(
      <WorkspaceRegistryProvider registry={registry}>
        <DocumentView
          entity="company"
          documentId="7"
          postFetch={postFetch}
          createEvaluator={() => null}
        />
      </WorkspaceRegistryProvider>,
    );
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
  const workspace = registry.workspaceOf("7");
  await act(async () => {
    workspace?.updateField("name", "Mine");
    workspace?.updateField("city", "Ogdenville");
    await workspace?.save();
  });
  const click = async (field: string, label: string) => {
    const note = container.querySelector(`[data-conflict-field="${field}"]`);
    const button = [...(note?.querySelectorAll("button") ?? [])].find(
      (b) => b.textContent === label,
    );
    await act(async () => {
      button?.click();
      await Promise.resolve();
    });
  };
  return { container, edits, click };
}

describe("a document whose save met changes by someone else", () => {
  it("shows each conflict beside its field, or above the layout when no field shows it", async () => {
    const { container } = await refusedOnce();
    const slot = container
      .querySelector('[data-conflict-field="name"]')
      ?.closest(".sw-section-slot");
    expect(slot?.querySelector("input")?.value).toBe("Mine");
    expect(slot?.querySelector(".sw-conflict")?.textContent).toBe(
      "Changed by someone else meanwhileAcme LtdKeep mineTake theirs",
    );
    const above = container.querySelector(".sw-conflicts");
    expect(above?.textContent).toContain("city: Shelbyville");
  });

  it("saves again from the server's copy once every conflict is settled", async () => {
    const { container, edits, click } = await refusedOnce();
    await click("name", "Take theirs");
    expect(edits).toHaveLength(1);
    await click("city", "Keep mine");
    expect(container.querySelector(".sw-conflict")).toBeNull();
    expect(edits).toHaveLength(2);
    expect(edits[1]).toEqual({ document: { ...CURRENT, name: "Acme Ltd", city: "Ogdenville" } });
  });
});
