// @vitest-environment happy-dom

import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { createClientStorage, memoryStore } from "../../client/storage/index.ts";
import { mountRoot } from "../../client/testing/reactRoot.ts";
import { DocumentView } from "../document/DocumentView.tsx";
import type { ActionHandler, SaveCtx, WindowController } from "../document/windowController.ts";
import { createPlacementStore } from "../placement/placementStore.ts";
import { OpenBoxScope, WorkSpaceProvider } from "../placement/WorkSpaceProvider.tsx";
import { createWorkspaceRegistry } from "./registry.ts";

const SCHEMA = {
  sections: [{ section_type: "text_fragment", section_key: "name", section_label: "Name" }],
  can_save: true,
  header_menu: [{ header_menu_type: "toggle_inactive" }],
};

/** A document view in a window whose openBox the test sees, with the handler it hands the frame. */
async function render(readOnly = false) {
  const { root } = mountRoot();
  const handlers: (ActionHandler | null)[] = [];
  const saves: SaveCtx[] = [];
  const controller: WindowController = {
    setTitle: vi.fn(),
    setSaveCtx: (ctx) => saves.push(ctx),
    setBoxConfigCtx: vi.fn(),
    setActionHandler: (handler) => handlers.push(handler),
  };
  const openBox = vi.fn();
  const postFetch = vi.fn((path: string) =>
    path === "api/crudFetch"
      ? Promise.resolve({ _id: "c1", name: "Acme", box_config: { workspaceSchema: SCHEMA } })
      : Promise.resolve({ document_id: "n1" }),
  );
  const placement = createPlacementStore({ storage: createClientStorage(() => memoryStore()) });
  await act(async () => {
    root.render(
      <WorkSpaceProvider store={placement} registry={createWorkspaceRegistry()}>
        <OpenBoxScope openBox={openBox}>
          <DocumentView
            entity="company"
            documentId="c1"
            readOnly={readOnly}
            controller={controller}
            postFetch={postFetch}
            createEvaluator={() => null}
          />
        </OpenBoxScope>
      </WorkSpaceProvider>,
    );
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
  const run: ActionHandler = (action) => {
    handlers.at(-1)?.(action);
  };
  return { root, handlers, saves, openBox, postFetch, run };
}

describe("the document view's action handler", () => {
  it("marks the record inactive as an unsaved edit", async () => {
    const t = await render();
    await act(async () => {
      t.run({ type: "toggle_inactive" });
      await Promise.resolve();
    });
    expect(t.saves.at(-1)).toMatchObject({ inactive: true, hasUnsavedChanges: true });
  });

  it("opens the new record with the window's openBox", async () => {
    const t = await render();
    await act(async () => {
      t.run({ type: "fetch_id", entity: "contact", defaults: { contact_company: "$_id" } });
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(t.postFetch).toHaveBeenCalledWith("api/crudFetchId", {
      document: { contact_company: "c1" },
      entity: "contact",
    });
    expect(t.openBox).toHaveBeenCalledWith("contact", "n1", { extra: { contact_company: "c1" } });
  });

  it("takes its handler back when the view goes", async () => {
    const t = await render();
    expect(t.handlers.at(-1)).toEqual(expect.any(Function));
    act(() => {
      t.root.unmount();
    });
    expect(t.handlers.at(-1)).toBeNull();
  });

  it("hands a read-only window no handler", async () => {
    const t = await render(true);
    expect(t.handlers.filter((handler) => handler !== null)).toEqual([]);
  });
});
