// @vitest-environment happy-dom

import { act } from "react";
import { type Root } from "react-dom/client";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { SignInProvider } from "../../client/auth/SignInProvider.tsx";
import { createSignInState } from "../../client/auth/signInState.ts";
import { createClientStorage, memoryStore } from "../../client/storage/index.ts";
import { mountRoot } from "../../client/testing/reactRoot.ts";
import { ToastProvider } from "../../client/toast/ToastProvider.tsx";
import { createToastStore } from "../../client/toast/toastStore.ts";
import {
  ConfigProvider,
  createConfigStore,
  createPlacementStore,
  createWorkspaceRegistry,
  useWorkSpaceState,
  WorkSpaceProvider,
} from "../../records/index.ts";
import { WindowFrame } from "./WindowFrame.tsx";
import { WindowLayer } from "./WindowLayer.tsx";

let container: HTMLDivElement;
let root: Root;
beforeEach(() => {
  ({ container, root } = mountRoot());
});

const SCHEMA = {
  sections: [{ section_type: "text_fragment", section_key: "name", section_label: "Name" }],
  can_save: true,
};

/** The left dock as the lookup view draws it. */
function LeftDock() {
  const entry = useWorkSpaceState((state) => state.dockLeft);
  if (!entry) return null;
  return (
    <WindowFrame
      key={entry.documentId}
      placement={{ at: "dock", side: "left" }}
      content={{ entity: entry.entity, documentId: entry.documentId }}
      readOnly={false}
    />
  );
}

async function setup() {
  const storage = createClientStorage(() =>
    memoryStore({
      systemEnv: "demo",
      demoClientApi: "https://org.example.com/",
      demoAccessToken: "tok",
    }),
  );
  const postFetch = vi.fn((path: string, body?: unknown): Promise<unknown> => {
    const request = body as { document_id?: string; document?: Record<string, unknown> };
    if (path === "api/crudFetch") {
      return Promise.resolve({
        _id: request.document_id,
        document_title: "Ada Byron",
        name: "Ada",
        temp: false,
        box_config: { workspaceSchema: SCHEMA },
      });
    }
    if (path === "api/crudEdit") return Promise.resolve({ document: request.document });
    return Promise.reject(new Error(`unexpected ${path}`));
  });
  const placement = createPlacementStore({ storage });
  placement.actions.setDockCapacity(1);
  const registry = createWorkspaceRegistry();
  await act(async () => {
    root.render(
      <SignInProvider state={createSignInState({ storage, reload: vi.fn() })}>
        <WorkSpaceProvider store={placement} registry={registry}>
          <ToastProvider store={createToastStore()}>
            <ConfigProvider store={createConfigStore({ postFetch, log: vi.fn() })}>
              <LeftDock />
              <WindowLayer />
            </ConfigProvider>
          </ToastProvider>
        </WorkSpaceProvider>
      </SignInProvider>,
    );
    await Promise.resolve();
  });
  return { placement, registry, postFetch };
}

/** Runs a step, then lets answers and the next turn of the event loop come. */
async function run(step: () => void) {
  await act(async () => {
    step();
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

function element(css: string): HTMLElement {
  const found = container.querySelector<HTMLElement>(css);
  if (!found) throw new Error(`no ${css}`);
  return found;
}

const DOCK = ".tile-dock[data-side=left]";
const FLOAT = "[data-testid=floating-window]";
const nameIn = (frame: string) =>
  (element(`${frame} [data-field=name] input`) as HTMLInputElement).value;
const saveStateIn = (frame: string) => element(`${frame} .sw-save`).dataset.unsaved;

describe("WindowFrame", () => {
  it("keeps a record's unsaved edit while it moves from the dock to a floating window and back, then saves it", async () => {
    const { placement, registry, postFetch } = await setup();
    await run(() => {
      placement.actions.cascadeOpen("contact", 8);
    });
    expect(element(`${DOCK} .tile-dock__title`).textContent).toBe("Ada Byron");
    const field = element(`${DOCK} [data-field=name] input`);
    await run(() => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set?.call(field, "Bob");
      field.dispatchEvent(new Event("input", { bubbles: true }));
    });
    expect(saveStateIn(DOCK)).toBe("true");
    const workspace = registry.workspaceOf("8");

    const unclip = [...container.querySelectorAll<HTMLElement>(`${DOCK} button`)].find(
      (button) => button.textContent === "unclip",
    );
    await run(() => {
      unclip?.click();
    });
    expect(container.querySelector(DOCK)).toBeNull();
    expect(element(`${FLOAT} .win__title`).textContent).toBe("Ada Byron");
    expect(nameIn(FLOAT)).toBe("Bob");
    expect(saveStateIn(FLOAT)).toBe("true");
    expect(placement.getSnapshot().floats[0]?.title).toBe("Ada Byron");

    await run(() => {
      element(`${FLOAT} [data-clip=left]`).click();
    });
    expect(container.querySelector(FLOAT)).toBeNull();
    expect(nameIn(DOCK)).toBe("Bob");
    expect(saveStateIn(DOCK)).toBe("true");
    expect(registry.workspaceOf("8")).toBe(workspace);
    expect(postFetch.mock.calls.filter(([path]) => path === "api/crudFetch")).toHaveLength(1);

    await run(() => {
      element(`${DOCK} .sw-save`).click();
    });
    expect(postFetch).toHaveBeenCalledWith("api/crudEdit", {
      document: { _id: "8", document_title: "Ada Byron", name: "Bob", temp: false },
    });
  });

  it("closes the record's workspace when its last pane closes", async () => {
    const { placement, registry } = await setup();
    await run(() => {
      placement.actions.cascadeOpen("contact", 8);
    });
    expect(registry.get("8")).toBeDefined();
    await run(() => {
      element(`${DOCK} [aria-label=Close]`).click();
    });
    await run(() => undefined);
    expect(registry.get("8")).toBeUndefined();
  });

  it("keeps a minimised window's unsaved edit until it is restored", async () => {
    const { placement, registry, postFetch } = await setup();
    await run(() => {
      placement.actions.setDockCapacity(0);
      placement.actions.openBox("contact", 8);
    });
    const field = element(`${FLOAT} [data-field=name] input`);
    await run(() => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set?.call(field, "Bob");
      field.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await run(() => {
      element(`${FLOAT} .win__title`).click();
    });
    expect(container.querySelector(FLOAT)).toBeNull();
    await run(() => undefined);
    expect(registry.workspaceOf("8")?.getSnapshot().hasUnsavedChanges).toBe(true);
    await run(() => {
      placement.actions.restoreFloat("8");
    });
    expect(nameIn(FLOAT)).toBe("Bob");
    expect(saveStateIn(FLOAT)).toBe("true");
    expect(postFetch.mock.calls.filter(([path]) => path === "api/crudFetch")).toHaveLength(1);
  });
});
