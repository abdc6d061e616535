// @vitest-environment happy-dom

import { act } from "react";
import { type Root } from "react-dom/client";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { SignInProvider } from "../../client/auth/SignInProvider.tsx";
import { createSignInState } from "../../client/auth/signInState.ts";
import { createShellBridge } from "../../client/shell-bridge/index.ts";
import { createClientStorage, memoryStore } from "../../client/storage/index.ts";
import { ToastProvider } from "../../client/toast/ToastProvider.tsx";
import { ConfigProvider } from "../../records/config/ConfigProvider.tsx";
import { createConfigStore } from "../../records/config/configStore.ts";
import {
  createPlacementStore,
  type PlacementStore,
} from "../../records/placement/placementStore.ts";
import { WorkSpaceProvider } from "../../records/placement/WorkSpaceProvider.tsx";
import { WindowLayer } from "./WindowLayer.tsx";
import { mountRoot } from "../../client/testing/reactRoot.ts";

let container: HTMLDivElement;
let root: Root;
beforeEach(() => {
  ({ container, root } = mountRoot());
});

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
    const request = body as { document_id?: string };
    if (path === "api/crudFetch")
      return Promise.resolve({ document_title: `Record ${request.document_id}` });
    return Promise.reject(new Error(`unexpected ${path}`));
  });
  const placement = createPlacementStore({ storage });
  placement.actions.setDockCapacity(capacity);
  await act(async () => {
    root.render(
      <SignInProvider state={createSignInState({ storage, reload: vi.fn() })}>
        <WorkSpaceProvider store={placement} bridge={createShellBridge()}>
          <ToastProvider>
            <ConfigProvider
              surface="vantle"
              storage={storage}
              store={createConfigStore({ postFetch, log: vi.fn() })}
            >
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
    expect(buttonsOf(win)).toEqual(["Ada Byron", "clip left", "clip right", "×", ""]);
    expect(win.textContent).toContain("The document view comes here.");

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
    expect(buttonsOf(onlyWindow())).toEqual(["Bo", "×", ""]);
    await run(() => {
      buttonOf(onlyWindow(), "[aria-label=Close]").click();
    });
    expect(none.placement.getSnapshot().floats).toEqual([]);
  });

  it("asks the server for the title of a window known only by its entity", async () => {
    const { placement, postFetch } = await setup(0);
    await run(() => {
      placement.actions.openBox("contact", 9);
      placement.actions.openBox("contact", 10, { extra: { document_title: "Known" } });
    });
    await run(() => undefined);
    expect(postFetch).toHaveBeenCalledTimes(1);
    expect(postFetch).toHaveBeenCalledWith("api/crudFetch", {
      document_id: "9",
      entity: "contact",
    });
    expect(placement.getSnapshot().floats.map((f) => f.title)).toEqual(["Record 9", "Known"]);
  });
});
