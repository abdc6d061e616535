// @vitest-environment happy-dom

import { act } from "react";
import { type Root } from "react-dom/client";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { SignInProvider } from "../../client/auth/SignInProvider.tsx";
import { createSignInState } from "../../client/auth/signInState.ts";
import { createClientStorage, memoryStore } from "../../client/storage/index.ts";
import { ToastProvider } from "../../client/toast/ToastProvider.tsx";
import { createToastStore } from "../../client/toast/toastStore.ts";
import {
  ConfigProvider,
  createConfigStore,
  createPlacementStore,
  createWorkspaceRegistry,
  WorkSpaceProvider,
  type PlacementStore,
} from "../../records/index.ts";
import { WindowLayer } from "./WindowLayer.tsx";
import { mountRoot } from "../../client/testing/reactRoot.ts";

let container: HTMLDivElement;
let root: Root;
beforeEach(() => {
  ({ container, root } = mountRoot());
});

const TITLES: Record<string, string> = { "7": "Ada Byron", "8": "Bo" };
const SCHEMA = {
  sections: [
    { section_type: "text_fragment", section_key: "document_title", section_label: "Title" },
  ],
  can_save: true,
};

async function setup(
  capacity: number,
): Promise<{ placement: PlacementStore; postFetch: ReturnType<typeof vi.fn> }> {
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
      const id = request.document_id ?? "";
      return Promise.resolve({
        _id: id,
        document_title: TITLES[id] ?? `Record ${id}`,
        temp: false,
        box_config: { workspaceSchema: SCHEMA },
      });
    }
    if (path === "api/crudEdit") return Promise.resolve({ document: request.document });
    return Promise.reject(new Error(`unexpected ${path}`));
  });
  const placement = createPlacementStore({ storage });
  placement.actions.setDockCapacity(capacity);
  await act(async () => {
    root.render(
      <SignInProvider state={createSignInState({ storage, reload: vi.fn() })}>
        <WorkSpaceProvider store={placement} registry={createWorkspaceRegistry()}>
          <ToastProvider store={createToastStore()}>
            <ConfigProvider store={createConfigStore({ postFetch, log: vi.fn() })}>
              <WindowLayer />
            </ConfigProvider>
          </ToastProvider>
        </WorkSpaceProvider>
      </SignInProvider>,
    );
    await Promise.resolve();
  });
  return { placement, postFetch };
}

const windows = () => [...container.querySelectorAll<HTMLElement>("[data-testid=floating-window]")];
function onlyWindow(): HTMLElement {
  const [win, ...more] = windows();
  if (!win || more.length > 0) throw new Error(`expected one window, found ${windows().length}`);
  return win;
}
function buttonOf(win: HTMLElement, css: string): HTMLElement {
  const button = win.querySelector<HTMLElement>(css);
  if (!button) throw new Error(`no ${css}`);
  return button;
}
const buttonsOf = (win: HTMLElement) =>
  [...win.querySelectorAll("button")].map((b) => b.textContent.trim());

async function run(step: () => void) {
  await act(async () => {
    step();
    await Promise.resolve();
  });
}

describe("WindowLayer", () => {
  it("draws each floating window that is not minimised, with its title, and a title click minimises it", async () => {
    const { placement } = await setup(2);
    await run(() => {
      placement.actions.openBox("contact", 7, { extra: { document_title: "Ada Byron" } });
      placement.actions.openWindow({}, { id: "hidden", title: "Hidden", startMinimized: true });
    });
    expect(windows().map((win) => win.dataset.windowId)).toEqual(["7"]);
    const win = onlyWindow();
    await run(() => undefined);
    expect(buttonsOf(win)).toEqual([
      "×",
      "Ada Byron",
      "clip left",
      "clip right",
      "saved",
      "tools",
      "add note",
      "add task",
      "",
    ]);
    expect(win.querySelector<HTMLInputElement>("[data-field=document_title] input")?.value).toBe(
      "Ada Byron",
    );

    await run(() => {
      buttonOf(win, ".win__title").click();
    });
    expect(windows()).toEqual([]);
    expect(placement.getSnapshot().floats.find((f) => f.id === "7")?.minimized).toBe(true);
  });

  it("clips into the dock when there is one dock", async () => {
    const one = await setup(1);
    await run(() => {
      one.placement.actions.openBox("contact", 7, { extra: { document_title: "Ada" } });
    });
    const clip = buttonOf(onlyWindow(), "[data-clip=left]");
    expect(clip.textContent).toBe("clip to dock");
    await run(() => {
      clip.click();
    });
    expect(windows()).toEqual([]);
    expect(one.placement.getSnapshot().dockLeft?.documentId).toBe("7");
  });

  it("offers no clip without docks, and closes", async () => {
    const none = await setup(0);
    await run(() => {
      none.placement.actions.openBox("contact", 8, { extra: { document_title: "Bo" } });
    });
    await run(() => undefined);
    expect(buttonsOf(onlyWindow())).toEqual([
      "×",
      "Bo",
      "saved",
      "tools",
      "add note",
      "add task",
      "",
    ]);
    await run(() => {
      buttonOf(onlyWindow(), "[aria-label=Close]").click();
    });
    expect(none.placement.getSnapshot().floats).toEqual([]);
  });

  it("loads each window's record once and takes its title from the record", async () => {
    const { placement, postFetch } = await setup(0);
    await run(() => {
      placement.actions.openBox("contact", 9);
      placement.actions.openBox("contact", 10, { extra: { document_title: "Known" } });
    });
    await run(() => undefined);
    expect(postFetch.mock.calls).toEqual([
      ["api/crudFetch", { document_id: "9", entity: "contact" }],
      ["api/crudFetch", { document_id: "10", entity: "contact" }],
    ]);
    expect(placement.getSnapshot().floats.map((f) => f.title)).toEqual(["Record 9", "Record 10"]);
  });

  it("marks the save button after an edit and saves the record", async () => {
    const { placement, postFetch } = await setup(0);
    await run(() => {
      placement.actions.openBox("contact", 8);
    });
    await run(() => undefined);
    const save = buttonOf(onlyWindow(), ".sw-save");
    expect(save.dataset.unsaved).toBe("false");
    const field = buttonOf(onlyWindow(), "[data-field=document_title] input");
    await run(() => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set?.call(field, "Bob");
      field.dispatchEvent(new Event("input", { bubbles: true }));
    });
    expect(buttonOf(onlyWindow(), ".sw-save").dataset.unsaved).toBe("true");
    await run(() => {
      buttonOf(onlyWindow(), ".sw-save").click();
    });
    expect(buttonOf(onlyWindow(), ".sw-save")).toHaveProperty("disabled", true);
    expect(postFetch).toHaveBeenCalledWith("api/crudEdit", {
      document: { _id: "8", document_title: "Bob", temp: false },
    });
    expect(placement.getSnapshot().floats[0]?.title).toBe("Bob");
  });

  it("offers no save in a read-only window", async () => {
    const { placement } = await setup(0);
    await run(() => {
      placement.actions.openWindow({ _id: "8" }, { kind: "contact", readonly: true });
    });
    await run(() => undefined);
    expect(onlyWindow().querySelector("[data-field=document_title] input")).not.toBeNull();
    expect(onlyWindow().querySelector(".sw-save")).toBeNull();
  });
});
