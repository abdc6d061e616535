import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { RequestError } from "../../client/request/request.ts";
import { deferredPostFetch } from "./testing.ts";
import type { DocRecord } from "./types.ts";
import { createWorkspace, SOMEONE_ELSE } from "./workspace.ts";

const stored: DocRecord = {
  _id: "o1",
  document_revision: 3,
  order_status: "draft",
  order_notes: "Gate 1234",
  order_phone: "555-0100",
};

/** A workspace of a fetched record whose requests the test answers one by one. */
async function opened() {
  const { postFetch, calls } = deferredPostFetch();
  const log = vi.fn();
  const workspace = createWorkspace({ entity: "order", documentId: "o1", postFetch, log });
  workspace.start();
  calls[0]?.resolve({ ...stored, box_config: { workspaceSchema: {} } });
  await vi.waitFor(() => {
    expect(workspace.getSnapshot().loading).toBe(false);
  });
  return { workspace, calls, log, last: () => calls[calls.length - 1] };
}

function conflict(current: DocRecord, conflicts: unknown[], extra: DocRecord = {}) {
  return new RequestError("This order was changed by someone else since you opened it", 409, {
    answer: { error: "changed", conflicts, current, ...extra },
  });
}

describe("a save refused because others changed the same fields", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  const current = {
    ...stored,
    document_revision: 4,
    order_status: "confirmed",
    order_notes: "Ring twice",
  };

  async function refused(extra: DocRecord = {}, entry: DocRecord = {}) {
    const opening = await opened();
    const { workspace, last } = opening;
    workspace.updateField("order_notes", "Side door");
    workspace.updateField("order_phone", "555-0199");
    const saving = workspace.save();
    last()?.reject(
      conflict(
        current,
        [
          {
            field: "order_notes",
            mine: "Side door",
            theirs: "Ring twice",
            base: "Gate 1234",
            ...entry,
          },
        ],
        extra,
      ),
    );
    await saving;
    return opening;
  }

  it("keeps the edits, takes the server's copy as the baseline and shows the conflict", async () => {
    const { workspace, log } = await refused();
    const snap = workspace.getSnapshot();
    expect(snap.data).toMatchObject({
      order_notes: "Side door",
      order_phone: "555-0199",
      order_status: "confirmed",
      document_revision: 4,
    });
    expect(snap.baseline).toEqual(current);
    expect(snap.conflicts).toEqual([
      {
        field: "order_notes",
        mine: "Side door",
        theirs: "Ring twice",
        base: "Gate 1234",
        by: SOMEONE_ELSE,
      },
    ]);
    expect(snap).toMatchObject({ saving: false, hasUnsavedChanges: true });
    expect(log).not.toHaveBeenCalled();
  });

  it.each([
    ["the answer", { changed_by: "Ada Admin" }, {}, "Ada Admin"],
    ["the conflict", {}, { changed_by: "Ada Admin" }, "Ada Admin"],
    [
      "the conflict before the answer",
      { changed_by: "Bo Staff" },
      { changed_by: "Ada Admin" },
      "Ada Admin",
    ],
  ])("names who changed the field when %s says", async (_case, extra, entry, name) => {
    const { workspace } = await refused(extra, entry);
    expect(workspace.getSnapshot().conflicts[0]?.by).toBe(name);
  });

  it("saves nothing while a conflict waits for a choice", async () => {
    const { workspace, calls } = await refused();
    const before = calls.length;
    await workspace.save();
    expect(calls).toHaveLength(before);
  });

  it.each([
    ["keepMine", "Side door"],
    ["takeTheirs", "Ring twice"],
  ] as const)("after %s saves again from the new base with %j", async (choice, notes) => {
    const { workspace, calls, last } = await refused();
    const before = calls.length;
    workspace[choice]("order_notes");
    expect(workspace.getSnapshot().conflicts).toEqual([]);
    expect(calls).toHaveLength(before + 1);
    expect(last()?.path).toBe("api/crudEdit");
    expect(last()?.body).toEqual({
      document: { ...current, order_notes: notes, order_phone: "555-0199" },
    });
  });

  it("logs a refusal that carries no current record like any failed save", async () => {
    const { workspace, last, log } = await opened();
    workspace.updateField("order_notes", "Side door");
    const saving = workspace.save();
    last()?.reject(new RequestError("Conflict", 409, { answer: {} }));
    await saving;
    expect(log).toHaveBeenCalledOnce();
    expect(workspace.getSnapshot()).toMatchObject({ conflicts: [], hasUnsavedChanges: true });
  });
});

describe("catching up with the server", () => {
  it("takes the server's values under the user's edits and marks fields changed on both sides", async () => {
    const { workspace, last } = await opened();
    workspace.updateField("order_notes", "Side door");
    workspace.updateField("order_phone", "555-0199");
    const catching = workspace.catchUp();
    expect(last()).toMatchObject({ path: "api/crudFetch", body: { document_id: "o1" } });
    last()?.resolve({
      ...stored,
      document_revision: 5,
      order_status: "confirmed",
      order_phone: "555-0142",
      box_config: { workspaceSchema: {} },
    });
    await catching;
    const snap = workspace.getSnapshot();
    expect(snap.data).toMatchObject({
      order_status: "confirmed",
      order_notes: "Side door",
      order_phone: "555-0199",
      document_revision: 5,
    });
    expect(snap.conflicts).toEqual([
      {
        field: "order_phone",
        mine: "555-0199",
        theirs: "555-0142",
        base: "555-0100",
        by: SOMEONE_ELSE,
      },
    ]);
    workspace.takeTheirs("order_phone");
    expect(workspace.getSnapshot().data).toMatchObject({ order_phone: "555-0142" });
  });

  it("shows the server's copy as is when nothing was edited", async () => {
    const { workspace, last } = await opened();
    const catching = workspace.catchUp();
    last()?.resolve({ ...stored, document_revision: 4, order_status: "confirmed" });
    await catching;
    expect(workspace.getSnapshot()).toMatchObject({
      data: { order_status: "confirmed", document_revision: 4 },
      hasUnsavedChanges: false,
      conflicts: [],
    });
  });

  it("drops an answer that arrives after the workspace stopped", async () => {
    const { workspace, last } = await opened();
    const catching = workspace.catchUp();
    workspace.stop();
    last()?.resolve({ ...stored, order_status: "confirmed" });
    await catching;
    expect(workspace.getSnapshot().data).toMatchObject({ order_status: "draft" });
  });
});
