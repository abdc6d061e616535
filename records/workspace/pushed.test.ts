import { describe, expect, it, vi } from "vitest";
import { applyWorkspacePatch, applyWorkspacePrepend } from "./pushed.ts";
import { createWorkspaceRegistry } from "./registry.ts";

async function openDocument(data: Record<string, unknown>) {
  const registry = createWorkspaceRegistry();
  const workspace = registry.acquire("asset", 42, () => Promise.resolve(data));
  await vi.waitFor(() => {
    expect(workspace.getSnapshot().loading).toBe(false);
  });
  return { registry, workspace };
}

describe("pushed patches and prepends", () => {
  it("applies a server-truth patch at once without marking it unsaved, keeping the user's edit", async () => {
    const { registry, workspace } = await openDocument({ a: 1, b: 1 });
    workspace.updateField("b", 2);
    expect(
      applyWorkspacePatch({ workspaceId: "42", patch: { a: 5 }, dirty: false }, registry),
    ).toBe(true);
    const snap = workspace.getSnapshot();
    expect(snap.data).toEqual({ a: 5, b: 2 });
    expect(snap.baseline).toEqual({ a: 5, b: 1 });
    expect(snap.hasUnsavedChanges).toBe(true);
  });

  it("keeps the user's value of a field the patch changes too, as a conflict", async () => {
    const { registry, workspace } = await openDocument({ a: 1, b: 1, document_revision: 3 });
    workspace.updateField("b", 2);
    applyWorkspacePatch(
      { workspaceId: "42", patch: { b: 7, document_revision: 4 }, dirty: false },
      registry,
    );
    const snap = workspace.getSnapshot();
    expect(snap.data).toEqual({ a: 1, b: 2, document_revision: 4 });
    expect(snap.baseline).toEqual({ a: 1, b: 7, document_revision: 4 });
    expect(snap.conflicts).toEqual([
      { field: "b", mine: 2, theirs: 7, base: 1, by: "someone else" },
    ]);
  });

  it("applies a dirty patch as an unsaved edit", async () => {
    const { registry, workspace } = await openDocument({ a: 1 });
    applyWorkspacePatch({ workspaceId: 42, patch: { a: 5 }, dirty: true }, registry);
    expect(workspace.getSnapshot()).toMatchObject({ data: { a: 5 }, hasUnsavedChanges: true });
  });

  it.each([
    ["dirty", true, { list: ["new", "old"] }, { list: ["old"] }, true],
    ["server truth", false, { list: ["new", "old"] }, { list: ["new", "old"] }, false],
  ])("prepends as %s", async (_name, dirty, data, baseline, unsaved) => {
    const { registry, workspace } = await openDocument({ list: ["old"] });
    applyWorkspacePrepend(
      { workspaceId: "42", prependKey: "list", prependValue: "new", dirty },
      registry,
    );
    expect(workspace.getSnapshot()).toMatchObject({ data, baseline, hasUnsavedChanges: unsaved });
  });

  it("starts a one-element list when a server-truth prepend finds no list", async () => {
    const { registry, workspace } = await openDocument({});
    applyWorkspacePrepend(
      { workspaceId: "42", prependKey: "list", prependValue: 1, dirty: false },
      registry,
    );
    expect(workspace.getSnapshot()).toMatchObject({
      data: { list: [1] },
      hasUnsavedChanges: false,
    });
  });

  it("reports a document that is not open and changes nothing", async () => {
    const { registry, workspace } = await openDocument({ a: 1 });
    const before = workspace.getSnapshot();
    expect(applyWorkspacePatch({ workspaceId: "7", patch: { a: 2 }, dirty: false }, registry)).toBe(
      false,
    );
    expect(
      applyWorkspacePrepend(
        { workspaceId: "7", prependKey: "a", prependValue: 2, dirty: true },
        registry,
      ),
    ).toBe(false);
    expect(workspace.getSnapshot()).toBe(before);
  });
});
