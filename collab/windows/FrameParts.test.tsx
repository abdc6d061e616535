// @vitest-environment happy-dom

// The frame's own parts around a stand-in body that fills the window
// controller as a test asks: compaction by width, the header menu's place,
// the close confirmation with the lock release, the lock's tools menu, the
// drawer and the drop-target entry.

import { act, useEffect, type ReactNode } from "react";
import { type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createShellBridge } from "../../client/shell-bridge/index.ts";
import { ShellBridgeProvider } from "../../client/shell-bridge/ShellBridgeProvider.tsx";
import { createClientStorage, memoryStore } from "../../client/storage/index.ts";
import { mountRoot } from "../../client/testing/reactRoot.ts";
import {
  ConfigProvider,
  createConfigStore,
  createPlacementStore,
  createWorkspaceRegistry,
  useWorkSpaceState,
  WorkSpaceProvider,
  type BoxConfigCtx,
  type DocumentAction,
  type SaveCtx,
  type WindowController,
} from "../../records/index.ts";
import { DropTargetsProvider } from "../drag/DragContext.tsx";
import type { DropTargetRegistry } from "../drag/dropTargets.ts";
import type { HeaderMenuProps } from "./HeaderMenu.tsx";
import { WindowFrame } from "./WindowFrame.tsx";
import { WindowLayer } from "./WindowLayer.tsx";

/** What the stand-in body hands the frame. */
const body: {
  save: Partial<SaveCtx>;
  box: Partial<BoxConfigCtx>;
  rightSlot: ReactNode;
  onAction: (action: DocumentAction) => void;
} = { save: {}, box: {}, rightSlot: null, onAction: () => undefined };

vi.mock("../../records/document/WindowDocument.tsx", () => ({
  WindowDocument: function StandInBody({
    documentId,
    entity,
    controller,
  }: {
    documentId: string;
    entity: string;
    controller: WindowController;
  }) {
    useEffect(() => {
      controller.setTitle(`Order ${documentId}`);
      controller.setSaveCtx({
        hasUnsavedChanges: false,
        saving: false,
        inactive: false,
        temp: false,
        ...body.save,
      });
      controller.setBoxConfigCtx({
        headerTitleClass: null,
        canSave: true,
        canFiles: false,
        headerMenu: [],
        documentId,
        entity,
        ...body.box,
      });
      controller.setRightSlot?.(body.rightSlot);
      controller.setActionHandler?.(body.onAction);
      controller.setWinMeta?.(documentId, entity);
      return () => controller.clearWinMeta?.();
    }, [controller, documentId, entity]);
    return <div className="stand-in-body">{documentId}</div>;
  },
}));

const menus: HeaderMenuProps[] = [];
vi.mock("./HeaderMenu.tsx", () => ({
  HeaderMenu: (props: HeaderMenuProps) => {
    menus.push(props);
    return <button type="button" data-header-menu="" />;
  },
}));

/** A ResizeObserver the test drives: every observed element takes the width given. */
const observed = new Set<{ callback: ResizeObserverCallback; node: Element }>();
class TestResizeObserver {
  private readonly watched: { callback: ResizeObserverCallback; node: Element }[] = [];
  constructor(private readonly callback: ResizeObserverCallback) {}
  observe(node: Element) {
    const entry = { callback: this.callback, node };
    this.watched.push(entry);
    observed.add(entry);
  }
  unobserve() {
    this.disconnect();
  }
  disconnect() {
    for (const entry of this.watched) observed.delete(entry);
  }
}
function resizeAll(width: number) {
  for (const { callback, node } of observed) {
    const entry = { target: node, contentRect: { width } } as unknown as ResizeObserverEntry;
    callback([entry], {} as ResizeObserver);
  }
}

let container: HTMLDivElement;
let root: Root;
beforeEach(() => {
  ({ container, root } = mountRoot());
  vi.stubGlobal("ResizeObserver", TestResizeObserver);
  body.save = {};
  body.box = {};
  body.rightSlot = null;
  body.onAction = () => undefined;
  menus.length = 0;
});
afterEach(() => {
  vi.unstubAllGlobals();
  observed.clear();
});

function Docks() {
  const left = useWorkSpaceState((state) => state.dockLeft);
  const right = useWorkSpaceState((state) => state.dockRight);
  return (
    <>
      {left && (
        <WindowFrame
          key={left.documentId}
          placement={{ at: "dock", side: "left" }}
          content={left}
          readOnly={false}
        />
      )}
      {right && (
        <WindowFrame
          key={right.documentId}
          placement={{ at: "dock", side: "right" }}
          content={right}
          readOnly={false}
        />
      )}
    </>
  );
}

async function setup(
  options: {
    capacity?: number;
    lockedDocs?: Record<string, unknown>;
    dropTargets?: DropTargetRegistry;
  } = {},
) {
  const postFetch = vi.fn<(path: string, body?: unknown) => Promise<unknown>>(() =>
    Promise.resolve({}),
  );
  const base = createConfigStore({ postFetch, log: vi.fn() });
  base.setLockedDocs(options.lockedDocs ?? {});
  // The signed-in user, as the user configuration names them.
  const config = { ...base, getState: () => ({ ...base.getState(), currentUserId: "u1" }) };
  const storage = createClientStorage(() => memoryStore({ systemEnv: "demo" }));
  const placement = createPlacementStore({ storage });
  placement.actions.setDockCapacity(options.capacity ?? 2);
  const tree = (
    <ShellBridgeProvider bridge={createShellBridge()}>
      <WorkSpaceProvider store={placement} registry={createWorkspaceRegistry()}>
        <ConfigProvider store={config}>
          <Docks />
          <WindowLayer />
        </ConfigProvider>
      </WorkSpaceProvider>
    </ShellBridgeProvider>
  );
  await act(async () => {
    root.render(
      options.dropTargets ? (
        <DropTargetsProvider registry={options.dropTargets}>{tree}</DropTargetsProvider>
      ) : (
        tree
      ),
    );
    await Promise.resolve();
  });
  return { placement, postFetch, config: base };
}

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
function buttonNamed(scope: string, text: string): HTMLElement {
  const found = [...container.querySelectorAll<HTMLElement>(`${scope} button`)].find(
    (button) => button.textContent.trim() === text,
  );
  if (!found) throw new Error(`no button "${text}" in ${scope}`);
  return found;
}
const texts = (css: string) =>
  [...container.querySelectorAll(css)].map((node) => node.textContent.trim());
const closeLocks = (postFetch: ReturnType<typeof vi.fn>) =>
  postFetch.mock.calls.filter(([path]) => path === "api/closeLock");

const LEFT = ".tile-pane.tile-dock[data-side=left]";
const FLOAT = ".tile-pane.win[data-testid=floating-window]";

describe("a dock pane by its width", () => {
  it.each([
    [400, ["×", "Order 7", "unclip", "move right"], ["saved"], true, false],
    [300, ["×", "Order 7"], ["saved"], false, false],
    [260, ["×"], [], false, true],
  ])(
    "at %i px shows %j on the left and %j on the right",
    async (width, left, right, full, ultra) => {
      body.box = { headerMenu: [{ header_menu_type: "menu_report" }] };
      body.rightSlot = <span className="test-slot">Export</span>;
      const { placement } = await setup();
      await run(() => {
        placement.actions.cascadeOpen("order", 7);
      });
      await run(() => {
        resizeAll(width);
      });
      expect(texts(`${LEFT} .tile-pane__header-left button`)).toEqual(left);
      expect(texts(`${LEFT} .tile-pane__header-right button:not([data-header-menu])`)).toEqual(
        right,
      );
      expect(container.querySelector(`${LEFT} [data-header-menu]`) !== null).toBe(full);
      expect(container.querySelector(`${LEFT} .test-slot`) !== null).toBe(full);
      expect(element(LEFT).classList.contains("tile-pane--compact")).toBe(ultra);
      expect(container.querySelector(`${LEFT} .tile-pane__overlay`) !== null).toBe(ultra);
    },
  );

  it("turns into a minimised floating window by its title, and swaps docks by its move button", async () => {
    body.box = { headerTitleClass: "os-bg--blue" };
    const { placement } = await setup();
    await run(() => {
      placement.actions.cascadeOpen("order", 7);
      placement.actions.cascadeOpen("order", 8);
    });
    await run(() => {
      resizeAll(500);
    });
    expect(placement.getSnapshot().dockRight?.documentId).toBe("8");
    await run(() => {
      buttonNamed(LEFT, "move right").click();
    });
    expect(placement.getSnapshot().dockLeft?.documentId).toBe("8");
    expect(placement.getSnapshot().dockRight?.documentId).toBe("7");
    await run(() => {
      element(`${LEFT} button[title=minimize]`).click();
    });
    expect(placement.getSnapshot().dockLeft).toBeNull();
    expect(placement.getSnapshot().floats).toMatchObject([
      { id: "8", minimized: true, titleClass: "os-bg--blue" },
    ]);
  });
});

describe("the header menu", () => {
  const ENTRIES = [{ header_menu_type: "toggle_inactive" }];
  it.each([
    ["a window with entries", true, false, ENTRIES],
    ["a window without entries", false, false, []],
    ["a read-only window", false, true, ENTRIES],
  ])("%s: shown %s", async (_, shown, readonly, entries) => {
    body.box = { headerMenu: entries };
    const { placement } = await setup({ capacity: 0 });
    await run(() => {
      placement.actions.openWindow({ _id: "7" }, { kind: "order", readonly });
    });
    expect(container.querySelector(`${FLOAT} [data-header-menu]`) !== null).toBe(shown);
  });

  it("gets the entries, the record, its inactive state and the body's action handler", async () => {
    const onAction = vi.fn();
    body.onAction = onAction;
    body.save = { inactive: true };
    body.box = { headerMenu: [{ header_menu_type: "toggle_inactive" }] };
    const { placement } = await setup({ capacity: 0 });
    await run(() => {
      placement.actions.openBox("order", 7);
    });
    const props = menus.at(-1);
    expect(props).toMatchObject({
      entries: [{ header_menu_type: "toggle_inactive" }],
      inactive: true,
      documentId: "7",
    });
    props?.onAction({ type: "toggle_inactive" });
    expect(onAction).toHaveBeenCalledWith({ type: "toggle_inactive" });
    expect(element(FLOAT).querySelector(".tile-pane__header--inactive")).not.toBeNull();
    expect(element(`${FLOAT} .tile-pane__footer--inactive .win__removed`).textContent).toBe(
      "REMOVED",
    );
  });
});

describe("closing a pane", () => {
  it.each([
    ["docked", LEFT, ".tile-pane__toast"],
    ["floating", FLOAT, ".win__toast"],
  ])(
    "%s with unsaved changes asks first: Cancel keeps it, Confirm closes and releases the lock",
    async (_, pane, toast) => {
      body.save = { hasUnsavedChanges: true };
      const { placement, postFetch } = await setup({ capacity: pane === LEFT ? 1 : 0 });
      await run(() => {
        placement.actions.cascadeOpen("order", 7);
      });
      await run(() => {
        element(`${pane} [aria-label=Close]`).click();
      });
      expect(element(`${pane} ${toast}`).textContent).toContain("Close without saving?");
      await run(() => {
        buttonNamed(toast, "Cancel").click();
      });
      expect(container.querySelector(toast)).toBeNull();
      expect(container.querySelector(pane)).not.toBeNull();
      expect(closeLocks(postFetch)).toEqual([]);

      await run(() => {
        element(`${pane} [aria-label=Close]`).click();
      });
      await run(() => {
        buttonNamed(toast, "Confirm").click();
      });
      expect(container.querySelector(pane)).toBeNull();
      expect(placement.getSnapshot()).toMatchObject({ dockLeft: null, floats: [] });
      expect(closeLocks(postFetch)).toEqual([["api/closeLock", { document_id: "7" }]]);
    },
  );

  it("keeps the lock while another pane of the record stays, and releases it with the last", async () => {
    const { placement, postFetch } = await setup({ capacity: 1 });
    await run(() => {
      placement.actions.cascadeOpen("order", 7);
      placement.actions.openWindow({ _id: "7" }, { id: "second", kind: "order" });
    });
    await run(() => {
      element(`${FLOAT} [aria-label=Close]`).click();
    });
    expect(placement.getSnapshot().floats).toEqual([]);
    expect(closeLocks(postFetch)).toEqual([]);
    await run(() => {
      element(`${LEFT} [aria-label=Close]`).click();
    });
    expect(closeLocks(postFetch)).toEqual([["api/closeLock", { document_id: "7" }]]);
  });

  it.each(["report", "snapshot"])("sends no release for a %s window", async (kind) => {
    const { placement, postFetch } = await setup({ capacity: 0 });
    await run(() => {
      placement.actions.openWindow({ _id: "7", entity: "order" }, { id: "w", kind });
    });
    expect(texts(`${FLOAT} .tile-pane__footer`)).toEqual([kind === "snapshot" ? "SNAPSHOT" : ""]);
    await run(() => {
      element(`${FLOAT} [aria-label=Close]`).click();
    });
    expect(placement.getSnapshot().floats).toEqual([]);
    expect(closeLocks(postFetch)).toEqual([]);
  });
});

describe("the tools menu and the lock", () => {
  async function openMenu() {
    await run(() => {
      element(`${LEFT} [data-footer-menu]`).click();
    });
    return texts(`${LEFT} .win__menu--up [data-tool-entry]`);
  }

  it.each([
    ["nobody holds the lock", {}, "Lock", null],
    ["I hold it", { "7": { user_id: "u1", user_full_name: "Demo User" } }, "Unlock", null],
    [
      "someone else holds it",
      { "7": { user_id: "u2", user_full_name: "Ada Byron" } },
      null,
      "Ada Byron",
    ],
  ])("when %s", async (_, lockedDocs, entry, padlock) => {
    const { placement, postFetch } = await setup({ lockedDocs });
    await run(() => {
      placement.actions.cascadeOpen("order", 7);
    });
    const labels = await openMenu();
    expect(labels).toEqual(["Snapshots", "Graph", "Flags", "Share", ...(entry ? [entry] : [])]);
    expect(container.querySelector(`${LEFT} .win__padlock`)?.getAttribute("title") ?? null).toBe(
      padlock,
    );
    if (entry === null) return;
    await run(() => {
      buttonNamed(".win__menu--up", entry).click();
    });
    expect(postFetch).toHaveBeenCalledWith("api/toggleLock", { document_id: "7" });
    // Nothing changes until the server pushes the new map.
    expect(await openMenu()).toContain(entry);
  });

  it("shows a pushed lock map at once", async () => {
    const { placement, config } = await setup();
    await run(() => {
      placement.actions.cascadeOpen("order", 7);
    });
    await run(() => {
      config.setLockedDocs({ "7": { user_id: "u2", user_full_name: "Ada Byron" } });
    });
    expect(element(`${LEFT} .win__padlock`).title).toBe("Ada Byron");
    await run(() => {
      config.setLockedDocs({});
    });
    expect(container.querySelector(`${LEFT} .win__padlock`)).toBeNull();
  });

  it("opens one tool at a time in the drawer, and opening the menu closes it", async () => {
    const { placement } = await setup();
    await run(() => {
      placement.actions.cascadeOpen("order", 7);
    });
    await run(() => {
      resizeAll(300);
    });
    await openMenu();
    await run(() => {
      buttonNamed(".win__menu--up", "Graph").click();
    });
    const drawer = element(`${LEFT} .win__drawer-panel[data-tool=graph]`);
    expect(drawer.classList.contains("win__drawer-panel--right")).toBe(false);
    expect(drawer.style.width).toBe("282px");
    expect(texts(`${LEFT} .win__drawer-header .os-tag`)).toEqual(["Graph"]);
    expect(container.querySelector(".win__menu--up")).toBeNull();

    await run(() => {
      element(`${LEFT} [data-tool-button=notes], ${LEFT} .tile-pane__footer-right button`).click();
    });
    expect(texts(`${LEFT} .win__drawer-panel--right[data-tool=notes] .os-tag`)).toEqual(["Notes"]);
    expect(container.querySelectorAll(".win__drawer-panel")).toHaveLength(1);

    await openMenu();
    expect(container.querySelector(".win__drawer-panel")).toBeNull();
    await run(() => {
      buttonNamed(".win__menu--up", "Snapshots").click();
    });
    await run(() => {
      element(`${LEFT} .win__drawer-header`).click();
    });
    expect(container.querySelector(".win__drawer-panel")).toBeNull();
  });
});

describe("the drop-target entry", () => {
  it("holds the pane's element and record under its window id while it is shown", async () => {
    // The registry's entries as the calls leave them.
    const entries = new Map<string, { element: boolean; record: string | null }>();
    const entry = (id: string) => entries.get(id) ?? { element: false, record: null };
    const dropTargets: DropTargetRegistry = {
      register: (id, node) => {
        entries.set(id, { ...entry(id), element: node instanceof HTMLElement });
      },
      unregister: (id) => {
        entries.delete(id);
      },
      setWinMeta: (id, documentId, entity) => {
        entries.set(id, { ...entry(id), record: `${entity} ${documentId}` });
      },
      clearWinMeta: (id) => {
        if (entries.has(id)) entries.set(id, { ...entry(id), record: null });
      },
      setFileDropHandler: () => undefined,
      hitTest: () => null,
    };
    const { placement } = await setup({ capacity: 1, dropTargets });
    await run(() => {
      placement.actions.cascadeOpen("order", 7);
    });
    expect(Object.fromEntries(entries)).toEqual({
      "dock-left": { element: true, record: "order 7" },
    });
    await run(() => {
      buttonNamed(LEFT, "unclip").click();
    });
    expect(Object.fromEntries(entries)).toEqual({ "7": { element: true, record: "order 7" } });
    await run(() => {
      element(`${FLOAT} [aria-label=Close]`).click();
    });
    expect(entries.size).toBe(0);
  });
});
