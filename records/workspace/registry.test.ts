import { describe, expect, it, vi } from "vitest";
import { createWorkspaceRegistry } from "./registry.ts";

const RECORD = { _id: "d1", title: "Pump", amount: 5 };

/** A registry whose deferred stops wait until the test lets them run. */
function setup() {
  const deferred: (() => void)[] = [];
  const registry = createWorkspaceRegistry({
    defer: (callback) => {
      deferred.push(callback);
    },
  });
  const answers: ((answer: unknown) => void)[] = [];
  const postFetch = vi.fn(
    () =>
      new Promise<unknown>((resolve) => {
        answers.push(resolve);
      }),
  );
  const changes = vi.fn();
  registry.subscribe(changes);
  const nextTurn = () => {
    for (const callback of deferred.splice(0)) callback();
  };
  return { registry, postFetch, answers, changes, nextTurn };
}

async function answered(resolve: ((answer: unknown) => void) | undefined) {
  resolve?.({ ...RECORD, box_config: { workspaceSchema: {} } });
  await Promise.resolve();
  await Promise.resolve();
}

describe("the workspace registry", () => {
  it("creates and starts a record's workspace on the first hold and shares it with later holders", () => {
    const { registry, postFetch, changes } = setup();
    const first = registry.acquire("asset", "d1", postFetch);
    const second = registry.acquire("asset", "d1", postFetch);
    expect(second).toBe(first);
    expect(postFetch).toHaveBeenCalledTimes(1);
    expect(postFetch).toHaveBeenCalledWith("api/crudFetch", { document_id: "d1", entity: "asset" });
    expect(registry.workspaceOf("d1")).toBe(first);
    expect(registry.get("d1")).toBe(first.handle);
    expect(changes).toHaveBeenCalledTimes(1);
  });

  it("keys records by their id as text", () => {
    const { registry, postFetch } = setup();
    const workspace = registry.acquire("asset", 42, postFetch);
    expect(registry.acquire("asset", "42", postFetch)).toBe(workspace);
    expect(registry.get(42)).toBe(workspace.handle);
  });

  it("stops and removes the workspace a turn after its last holder lets go", async () => {
    const { registry, postFetch, answers, changes, nextTurn } = setup();
    const workspace = registry.acquire("asset", "d1", postFetch);
    registry.acquire("asset", "d1", postFetch);
    registry.release("d1");
    nextTurn();
    expect(registry.workspaceOf("d1")).toBe(workspace);

    registry.release("d1");
    expect(registry.workspaceOf("d1")).toBe(workspace);
    nextTurn();
    expect(registry.workspaceOf("d1")).toBeUndefined();
    expect(registry.get("d1")).toBeUndefined();
    expect(changes).toHaveBeenCalledTimes(2);
    // The stopped workspace drops the answer of its fetch.
    await answered(answers[0]);
    expect(workspace.getSnapshot()).toMatchObject({ loading: true, data: null });
  });

  it("keeps the workspace, with its unsaved edit, for a pane that moves (released, then held again)", async () => {
    const { registry, postFetch, answers, nextTurn } = setup();
    const docked = registry.acquire("asset", "d1", postFetch);
    await answered(answers[0]);
    docked.updateField("amount", 6);

    registry.release("d1");
    const floating = registry.acquire("asset", "d1", postFetch);
    nextTurn();
    expect(floating).toBe(docked);
    expect(registry.workspaceOf("d1")).toBe(docked);
    expect(floating.getSnapshot()).toMatchObject({
      data: { amount: 6 },
      baseline: { amount: 5 },
      hasUnsavedChanges: true,
    });
    expect(postFetch).toHaveBeenCalledTimes(1);
  });

  it("opens a record anew after it was closed", () => {
    const { registry, postFetch, nextTurn } = setup();
    const closed = registry.acquire("asset", "d1", postFetch);
    registry.release("d1");
    nextTurn();
    const reopened = registry.acquire("asset", "d1", postFetch);
    expect(reopened).not.toBe(closed);
    expect(postFetch).toHaveBeenCalledTimes(2);
  });

  it("ignores a release without a hold", () => {
    const { registry, postFetch, nextTurn } = setup();
    registry.release("unknown");
    const workspace = registry.acquire("asset", "d1", postFetch);
    registry.release("d1");
    registry.release("d1");
    registry.acquire("asset", "d1", postFetch);
    nextTurn();
    expect(registry.workspaceOf("d1")).toBe(workspace);
  });

  it("gives a later holder's request function to the workspace", async () => {
    const { registry, postFetch, answers } = setup();
    const workspace = registry.acquire("asset", "d1", postFetch);
    await answered(answers[0]);
    const later = vi.fn(() => Promise.resolve({ document: RECORD }));
    registry.acquire("asset", "d1", later);
    workspace.updateField("amount", 6);
    void workspace.save();
    expect(later).toHaveBeenCalledWith("api/crudEdit", { document: { ...RECORD, amount: 6 } });
  });

  it("stops every workspace when disposed", () => {
    const { registry, postFetch } = setup();
    registry.acquire("asset", "a", postFetch);
    registry.acquire("order", "b", postFetch);
    registry.dispose();
    expect([registry.get("a"), registry.get("b")]).toEqual([undefined, undefined]);
  });

  describe("patch listeners", () => {
    it("hands a patch to every listener of its record, until each is removed", () => {
      const { registry } = setup();
      const dock = vi.fn();
      const float = vi.fn();
      const other = vi.fn();
      const removeDock = registry.onPatch("d1", dock);
      registry.onPatch(1, float);
      registry.onPatch("d2", other);
      registry.notifyPatch("d1", { a: 1 });
      registry.notifyPatch("1", { b: 2 });
      removeDock();
      registry.notifyPatch("d1", { a: 3 });
      expect(dock.mock.calls).toEqual([[{ a: 1 }]]);
      expect(float.mock.calls).toEqual([[{ b: 2 }]]);
      expect(other).not.toHaveBeenCalled();
    });

    it("reaches the other listeners when one throws, then throws its error", () => {
      const { registry } = setup();
      const failure = new Error("listener broke");
      const after = vi.fn();
      registry.onPatch("d1", () => {
        throw failure;
      });
      registry.onPatch("d1", after);
      expect(() => {
        registry.notifyPatch("d1", { a: 1 });
      }).toThrow(failure);
      expect(after).toHaveBeenCalledWith({ a: 1 });
    });

    it("reaches listeners of a record that is not open", () => {
      const { registry } = setup();
      const listener = vi.fn();
      registry.onPatch("d9", listener);
      registry.notifyPatch("d9", { a: 1 });
      expect(listener).toHaveBeenCalledTimes(1);
    });
  });
});
