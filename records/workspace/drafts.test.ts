import { describe, expect, it, vi } from "vitest";
import { manualTimers } from "../../client/realtime/testing.ts";
import { createDraftOffers } from "./draftOffers.ts";
import {
  applyDraft,
  createDraftKeeper,
  decodeDraft,
  draftOf,
  encodeDraft,
  inOrder,
  type Draft,
  type DraftStorage,
} from "./drafts.ts";
import { createWorkspaceRegistry } from "./registry.ts";
import { deferredPostFetch } from "./testing.ts";
import type { DocRecord } from "./types.ts";
import { createWorkspace, SOMEONE_ELSE, type WorkspaceSnapshot } from "./workspace.ts";

const ORDER: DocRecord = {
  _id: "o1",
  document_title: "Order 1",
  document_revision: 4,
  order_status: "open",
  order_notes: "",
  location_address: { city: "Lyon" },
};

function snapshotOf(data: DocRecord | null, baseline: DocRecord | null): WorkspaceSnapshot {
  return {
    data,
    baseline,
    boxConfig: null,
    loading: false,
    saving: false,
    version: 0,
    hasUnsavedChanges: true,
    conflicts: [],
  };
}

/** A storage in memory that records its calls. */
function memoryDrafts(initial: Record<string, string> = {}) {
  const files = new Map(Object.entries(initial));
  const calls: string[] = [];
  const storage: DraftStorage = {
    write: vi.fn((id: string, text: string) => {
      calls.push(`write ${id}`);
      files.set(id, text);
      return Promise.resolve(null);
    }),
    list: vi.fn(() => Promise.resolve([...files].map(([id, text]) => ({ id, text })))),
    remove: vi.fn((id: string) => {
      calls.push(`remove ${id}`);
      files.delete(id);
      return Promise.resolve(null);
    }),
  };
  const draft = (id: string) => {
    const text = files.get(id);
    return text === undefined ? null : decodeDraft({ id, text });
  };
  return { storage, files, calls, draft };
}

async function settled() {
  for (let i = 0; i < 5; i += 1) await Promise.resolve();
}

describe("what a draft holds", () => {
  it.each([
    ["nothing changed", ORDER, null],
    ["only client view state changed", { ...ORDER, meta__tab: 2 }, null],
    ["an empty text against an empty list is no change", { ...ORDER, order_notes: "" }, null],
    [
      "a changed field",
      { ...ORDER, order_status: "done" },
      { edits: { order_status: "done" }, base: { order_status: "open" } },
    ],
    [
      "a nested field and a new one",
      { ...ORDER, location_address: { city: "Nice" }, order_due: "2026-01-02" },
      {
        edits: { location_address: { city: "Nice" }, order_due: "2026-01-02" },
        base: { location_address: { city: "Lyon" }, order_due: null },
      },
    ],
  ])("%s", (_name, data, expected) => {
    const draft = draftOf("o1", "order", snapshotOf(data, ORDER));
    if (expected === null) {
      expect(draft).toBeNull();
      return;
    }
    expect(draft).toEqual({
      id: "o1",
      entity: "order",
      title: "Order 1",
      revision: 4,
      ...expected,
    });
  });

  it("survives its stored text, and texts that are not a draft of that record are refused", () => {
    const draft = draftOf("o1", "order", snapshotOf({ ...ORDER, order_status: "done" }, ORDER));
    if (draft === null) throw new Error("no draft");
    const text = encodeDraft(draft);
    expect(decodeDraft({ id: "o1", text })).toEqual(draft);
    const bad: [string, string][] = [
      ["o1", "{not json"],
      ["o2", text],
      ["o1", JSON.stringify({ ...JSON.parse(text), format: 2 })],
      ["o1", JSON.stringify({ ...JSON.parse(text), edits: {} })],
      ["o1", JSON.stringify({ ...JSON.parse(text), entity: "" })],
      ["o1", JSON.stringify({ ...JSON.parse(text), revision: "4" })],
      ["o1", "[]"],
    ];
    for (const [id, stored] of bad) expect(decodeDraft({ id, text: stored })).toBeNull();
  });
});

describe("applying a draft over the server's copy", () => {
  const draft: Draft = {
    id: "o1",
    entity: "order",
    title: "Order 1",
    revision: 4,
    edits: { order_status: "done", order_notes: "call first" },
    base: { order_status: "open", order_notes: "" },
  };

  it.each([
    ["unchanged since the draft", {}, { order_status: "done", order_notes: "call first" }, []],
    [
      "changed elsewhere in other fields",
      { order_due: "2026-02-01", document_revision: 5 },
      { order_status: "done", order_notes: "call first", order_due: "2026-02-01" },
      [],
    ],
    [
      "changed in an edited field",
      { order_status: "cancelled", document_revision: 5 },
      { order_status: "done", order_notes: "call first" },
      [
        {
          field: "order_status",
          mine: "done",
          theirs: "cancelled",
          base: "open",
          by: SOMEONE_ELSE,
        },
      ],
    ],
  ])("%s", (_name, serverChange, shown, conflicts) => {
    const current = { ...ORDER, ...serverChange };
    const workspace = createWorkspace({
      entity: "order",
      record: { data: current },
      postFetch: vi.fn(),
    });
    expect(applyDraft(workspace.handle, draft)).toBe(true);
    const snapshot = workspace.getSnapshot();
    expect(snapshot.data).toMatchObject(shown);
    expect(snapshot.baseline).toEqual(current);
    expect(snapshot.hasUnsavedChanges).toBe(true);
    expect(snapshot.conflicts).toEqual(conflicts);
  });
});

describe("draft storage in order", () => {
  it("runs each call after the one before has ended, failed or not", async () => {
    const order: string[] = [];
    const slow: DraftStorage = {
      write: (id) =>
        new Promise((resolve, reject) => {
          setTimeout(() => {
            order.push(`write ${id}`);
            if (id === "bad") reject(new Error("disk full"));
            else resolve(null);
          }, 5);
        }),
      list: () => Promise.resolve([]),
      remove: (id) => {
        order.push(`remove ${id}`);
        return Promise.resolve(null);
      },
    };
    const storage = inOrder(slow);
    const calls = [
      storage.write("a", ""),
      storage.write("bad", "").catch(() => "failed"),
      storage.remove("a"),
    ];
    expect(await Promise.all(calls)).toEqual([null, "failed", null]);
    expect(order).toEqual(["write a", "write bad", "remove a"]);
  });
});

/** A registry with one loaded record, a keeper over memory storage and a manual clock. */
function keeping(initial: Record<string, string> = {}) {
  const registry = createWorkspaceRegistry({
    defer: (callback) => {
      callback();
    },
    log: vi.fn(),
  });
  const { postFetch, calls: requests } = deferredPostFetch();
  const drafts = memoryDrafts(initial);
  const clock = manualTimers();
  const log = vi.fn();
  const keeper = createDraftKeeper({
    registry,
    storage: drafts.storage,
    timers: clock.timers,
    log,
  });
  const open = async (id = "o1") => {
    const workspace = registry.acquire("order", id, postFetch);
    requests.at(-1)?.resolve({ ...ORDER, _id: id, box_config: {} });
    await settled();
    return workspace;
  };
  return { registry, postFetch, requests, drafts, clock, keeper, open, log };
}

describe("the draft keeper", () => {
  it("writes a draft a second after a change, once for a burst of keystrokes, never while typing", async () => {
    const { drafts, clock, open } = keeping();
    const workspace = await open();
    for (const text of ["c", "ca", "cal", "call"]) {
      workspace.updateField("order_notes", text);
      clock.advance(200);
    }
    expect(drafts.storage.write).not.toHaveBeenCalled();
    clock.advance(200);
    expect(drafts.storage.write).toHaveBeenCalledTimes(1);
    expect(drafts.draft("o1")?.edits).toEqual({ order_notes: "call" });

    workspace.updateField("order_status", "done");
    expect(drafts.storage.write).toHaveBeenCalledTimes(1);
    clock.advance(1000);
    expect(drafts.draft("o1")?.edits).toEqual({ order_notes: "call", order_status: "done" });
  });

  it.each([
    [
      "saved",
      (w: ReturnType<typeof createWorkspace>) => {
        w.updateData({}, { resetDirty: true });
      },
    ],
    [
      "edited back",
      (w: ReturnType<typeof createWorkspace>) => {
        w.updateField("order_status", "open");
      },
    ],
  ])("removes the draft once the record is %s", async (_name, settle) => {
    const { drafts, clock, open } = keeping();
    const workspace = await open();
    workspace.updateField("order_status", "done");
    clock.advance(1000);
    expect(drafts.files.has("o1")).toBe(true);
    settle(workspace);
    clock.advance(1000);
    await settled();
    expect(drafts.files.has("o1")).toBe(false);
    expect(drafts.calls).toEqual(["write o1", "remove o1"]);
  });

  it("removes the draft when the record's window closes, and keeps it when the session ends", async () => {
    const { registry, drafts, clock, keeper, open } = keeping();
    const closed = await open("o1");
    const kept = await open("o2");
    closed.updateField("order_status", "done");
    clock.advance(1000);
    registry.release("o1");
    expect(drafts.files.has("o1")).toBe(false);

    kept.updateField("order_status", "done");
    keeper.dispose();
    registry.dispose();
    expect(drafts.draft("o2")?.edits).toEqual({ order_status: "done" });
    expect(clock.pending()).toBe(0);
  });

  it("keeps no draft of a record whose id is no file name", async () => {
    const { drafts, clock, open } = keeping();
    const workspace = await open("../o1");
    workspace.updateField("order_status", "done");
    clock.advance(1000);
    expect(drafts.storage.write).not.toHaveBeenCalled();
  });

  it("logs a write that fails and keeps following the record", async () => {
    const { drafts, clock, open, log } = keeping();
    vi.mocked(drafts.storage.write).mockRejectedValueOnce("disk full");
    const workspace = await open();
    workspace.updateField("order_status", "done");
    clock.advance(1000);
    await settled();
    expect(log).toHaveBeenCalledWith("Draft error:", "disk full");
    workspace.updateField("order_status", "closed");
    clock.advance(1000);
    expect(drafts.draft("o1")?.edits).toEqual({ order_status: "closed" });
  });
});

describe("the draft offers", () => {
  const kept = (edits: DocRecord, base: DocRecord, id = "o1") =>
    encodeDraft({ id, entity: "order", title: `Order ${id}`, revision: 4, edits, base });

  async function offering(initial: Record<string, string>) {
    const setup = keeping(initial);
    const opened = vi.fn((entity: string, id: string) => {
      setup.registry.acquire(entity, id, setup.postFetch);
    });
    const offers = createDraftOffers({ registry: setup.registry, open: opened });
    await offers.start(setup.drafts.storage, setup.keeper);
    return { ...setup, offers, opened };
  }

  it("offers every draft that decodes, by title", async () => {
    const { offers } = await offering({
      o1: kept({ order_status: "done" }, { order_status: "open" }),
      o2: "{broken",
      o3: kept({ order_notes: "x" }, { order_notes: "" }, "o3"),
    });
    expect(offers.getSnapshot()).toEqual([
      { id: "o1", entity: "order", title: "Order o1" },
      { id: "o3", entity: "order", title: "Order o3" },
    ]);
  });

  it("restores a draft over the record as the server has it now and keeps it as the record's draft", async () => {
    const { offers, opened, requests, drafts, clock, registry } = await offering({
      o1: kept(
        { order_status: "done", order_notes: "call" },
        { order_status: "open", order_notes: "" },
      ),
    });
    const restored = offers.restore("o1");
    expect(offers.getSnapshot()).toEqual([]);
    expect(opened).toHaveBeenCalledWith("order", "o1");
    requests
      .at(-1)
      ?.resolve({ ...ORDER, order_notes: "ring", document_revision: 5, box_config: {} });
    await restored;

    const snapshot = registry.workspaceOf("o1")?.getSnapshot();
    expect(snapshot?.data).toMatchObject({ order_status: "done", order_notes: "call" });
    expect(snapshot?.hasUnsavedChanges).toBe(true);
    expect(snapshot?.conflicts.map((c) => [c.field, c.theirs])).toEqual([["order_notes", "ring"]]);
    clock.advance(1000);
    expect(drafts.draft("o1")?.base).toEqual({ order_status: "open", order_notes: "ring" });
  });

  it("removes a restored draft whose edits the server already holds", async () => {
    const { offers, requests, drafts, clock } = await offering({
      o1: kept({ order_status: "done" }, { order_status: "open" }),
    });
    const restored = offers.restore("o1");
    requests.at(-1)?.resolve({ ...ORDER, order_status: "done", box_config: {} });
    await restored;
    clock.advance(1000);
    await settled();
    expect(drafts.files.has("o1")).toBe(false);
  });

  it("withdraws the offer of a record whose draft this run replaced", async () => {
    const setup = keeping({ o1: kept({ order_status: "done" }, { order_status: "open" }) });
    const offers = createDraftOffers({ registry: setup.registry, open: vi.fn() });
    const keeper = createDraftKeeper({
      registry: setup.registry,
      storage: setup.drafts.storage,
      timers: setup.clock.timers,
      onWrite: offers.withdraw,
    });
    await offers.start(setup.drafts.storage, keeper);
    const workspace = await setup.open("o1");
    workspace.updateField("order_notes", "typed before choosing");
    expect(offers.getSnapshot().map((o) => o.id)).toEqual(["o1"]);
    setup.clock.advance(1000);
    expect(offers.getSnapshot()).toEqual([]);
    expect(setup.drafts.draft("o1")?.edits).toEqual({ order_notes: "typed before choosing" });
  });

  it("offers the draft again when its record cannot be loaded, and discards it on request", async () => {
    const { offers, requests, drafts } = await offering({
      o1: kept({ order_status: "done" }, { order_status: "open" }),
    });
    const restored = offers.restore("o1");
    requests.at(-1)?.reject(new Error("gone"));
    await restored;
    expect(offers.getSnapshot().map((o) => o.id)).toEqual(["o1"]);

    await offers.discard("o1");
    expect(offers.getSnapshot()).toEqual([]);
    expect(drafts.files.has("o1")).toBe(false);
  });
});
