// @vitest-environment happy-dom

import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { mountRoot } from "../../client/testing/reactRoot.ts";
import { createWorkspaceRegistry } from "./registry.ts";
import { useWorkspace, type WorkspaceView } from "./useWorkspace.ts";
import { WorkspaceRegistryProvider } from "./WorkspaceRegistryProvider.tsx";

/** A request function whose answers the test hands out. */
function server() {
  const pending: { body: unknown; resolve: (answer: unknown) => void }[] = [];
  const postFetch = vi.fn(
    (_path: string, body?: unknown) =>
      new Promise<unknown>((resolve) => {
        pending.push({ body, resolve });
      }),
  );
  return { postFetch, pending };
}

interface Pane {
  key: string;
  documentId: string | null;
  record?: { data: Record<string, unknown> };
}

function mount(postFetch: (path: string, body?: unknown) => Promise<unknown>) {
  const { root } = mountRoot();
  const deferred: (() => void)[] = [];
  const registry = createWorkspaceRegistry({
    defer: (callback) => {
      deferred.push(callback);
    },
  });
  const seen = new Map<string, WorkspaceView>();
  function View({ name, documentId, record }: { name: string } & Omit<Pane, "key">) {
    seen.set(name, useWorkspace("asset", documentId, { postFetch, record, readOnly: !documentId }));
    return null;
  }
  const show = (...panes: Pane[]) => {
    act(() => {
      root.render(
        <WorkspaceRegistryProvider registry={registry}>
          {panes.map(({ key, ...pane }) => (
            <View key={key} name={key} {...pane} />
          ))}
        </WorkspaceRegistryProvider>,
      );
    });
  };
  const nextTurn = () => {
    act(() => {
      for (const callback of deferred.splice(0)) callback();
    });
  };
  const view = (name: string) => {
    const found = seen.get(name);
    if (!found) throw new Error(`no view ${name}`);
    return found;
  };
  return { root, registry, view, show, nextTurn };
}

async function answer(pending: ReturnType<typeof server>["pending"], index: number, id: string) {
  await act(async () => {
    pending[index]?.resolve({ _id: id, a: 1, box_config: { workspaceSchema: {} } });
    await Promise.resolve();
  });
}

describe("useWorkspace", () => {
  it("loads the record, registers it, and follows a change of document", async () => {
    const { postFetch, pending } = server();
    const { root, registry, view, show, nextTurn } = mount(postFetch);
    show({ key: "pane", documentId: "r1" });
    expect(view("pane").loading).toBe(true);
    expect(registry.get("r1")).toBeDefined();

    await answer(pending, 0, "r1");
    expect(view("pane")).toMatchObject({ loading: false, data: { _id: "r1", a: 1 } });

    act(() => {
      view("pane").updateField("a", 2);
    });
    expect(view("pane").hasUnsavedChanges).toBe(true);
    expect(registry.get("r1")?.getData()).toMatchObject({ a: 2 });

    show({ key: "pane", documentId: "r2" });
    nextTurn();
    expect(registry.get("r1")).toBeUndefined();
    expect(registry.get("r2")).toBeDefined();
    expect(pending[pending.length - 1]?.body).toEqual({ document_id: "r2", entity: "asset" });

    act(() => {
      root.unmount();
    });
    nextTurn();
    expect(registry.get("r2")).toBeUndefined();
  });

  it("shows one state in every view of a record", async () => {
    const { postFetch, pending } = server();
    const { view, show } = mount(postFetch);
    show({ key: "dock", documentId: "r1" }, { key: "float", documentId: "r1" });
    await answer(pending, 0, "r1");
    act(() => {
      view("dock").updateField("a", 7);
    });
    expect(view("float")).toMatchObject({ data: { a: 7 }, hasUnsavedChanges: true });
    expect(postFetch).toHaveBeenCalledTimes(1);
  });

  it("keeps the workspace, its unsaved edit and its save for a view that replaces another", async () => {
    const { postFetch, pending } = server();
    const { registry, view, show, nextTurn } = mount(postFetch);
    show({ key: "dock", documentId: "r1" });
    await answer(pending, 0, "r1");
    act(() => {
      view("dock").updateField("a", 3);
    });
    const workspace = registry.workspaceOf("r1");

    show({ key: "float", documentId: "r1" });
    nextTurn();
    expect(registry.workspaceOf("r1")).toBe(workspace);
    expect(view("float")).toMatchObject({
      loading: false,
      data: { a: 3 },
      hasUnsavedChanges: true,
    });
    expect(postFetch).toHaveBeenCalledTimes(1);
    act(() => {
      void view("float").save();
    });
    expect(pending[1]?.body).toEqual({ document: { _id: "r1", a: 3 } });
  });

  it("runs a record without an id in the view's own workspace, outside the registry", () => {
    const { postFetch } = server();
    const { registry, view, show } = mount(postFetch);
    const changes = vi.fn();
    registry.subscribe(changes);
    show({ key: "snapshot", documentId: null, record: { data: { _id: "r1", a: 1 } } });
    expect(view("snapshot")).toMatchObject({ loading: false, data: { _id: "r1", a: 1 } });
    act(() => {
      view("snapshot").updateField("meta__active_tab", "notes");
    });
    expect(view("snapshot").data).toMatchObject({ meta__active_tab: "notes" });
    expect(changes).not.toHaveBeenCalled();
    expect(postFetch).not.toHaveBeenCalled();
  });
});
