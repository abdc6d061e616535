// Two signed-in clients against the real demo server, from Node: each runs
// its own workspace registry, workspace and realtime channel, as two copies
// of the interface would. One saves a record; the other, showing the same
// record with an unsaved edit of another field, takes the pushed change as
// server truth and keeps its own edit unsaved. Window placement then opens
// the saved record's snapshots from the server's answers.

import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { browserTimers, connectSocketIo } from "../../client/realtime/browserSources.ts";
import { createRealtimeChannel, type RealtimeChannel } from "../../client/realtime/channel.ts";
import { makePostFetch } from "../../client/request/request.ts";
import { createClientStorage, memoryStore } from "../../client/storage/index.ts";
import { startDemoServer, type DemoServer } from "../../client/testing/demoServer.ts";
import { neverChanges, waitFor } from "../../client/testing/waitFor.ts";
import { createConfigStore } from "../../records/config/configStore.ts";
import { createPlacementStore } from "../../records/placement/placementStore.ts";
import { applyWorkspacePatch, applyWorkspacePrepend } from "../../records/workspace/pushed.ts";
import { createWorkspaceRegistry } from "../../records/workspace/registry.ts";
import type { Workspace } from "../../records/workspace/workspace.ts";
import { DOC_PATCH_EVENT, pushedEvents } from "./dispatch.ts";

let server: DemoServer;
const channels: RealtimeChannel[] = [];
const workspaces: Workspace[] = [];

beforeAll(async () => {
  server = await startDemoServer();
}, 60000);

afterAll(async () => {
  for (const workspace of workspaces) workspace.stop();
  for (const channel of channels) channel.close();
  await server.close();
});

/** One signed-in copy of the interface: its request function, registry and channel. */
async function signedInClient() {
  const token = await server.signIn();
  const backend = memoryStore({
    systemEnv: "local",
    localClientApi: server.url,
    localAccessToken: token,
  });
  const storage = createClientStorage(() => backend);
  const postFetch = makePostFetch("vantle", { showToast: vi.fn(), storage, reload: vi.fn() });
  const registry = createWorkspaceRegistry();
  const raise = vi.fn();
  const channel = createRealtimeChannel({
    connect: connectSocketIo,
    storage,
    reload: vi.fn(),
    timers: browserTimers,
    visibility: { isHidden: () => false, ...neverChanges },
    online: neverChanges,
    handlers: (signOut) =>
      pushedEvents(
        {
          config: createConfigStore({ postFetch }),
          applyWorkspacePatch: (pushed) => applyWorkspacePatch(pushed, registry),
          applyWorkspacePrepend: (pushed) => applyWorkspacePrepend(pushed, registry),
          notifyPatch: registry.notifyPatch,
          shellBridge: {},
          raise,
        },
        signOut,
      ),
  });
  channels.push(channel);
  channel.open();

  async function open(entity: string, documentId: string): Promise<Workspace> {
    const workspace = registry.acquire(entity, documentId, postFetch);
    workspaces.push(workspace);
    workspace.start();
    await waitFor("the record", () => !workspace.getSnapshot().loading);
    return workspace;
  }
  return { postFetch, channel, raise, open };
}

describe("workspaces against the demo server", () => {
  it("a save by one client reaches the other as server truth, beside its own unsaved edit", async () => {
    const saver = await signedInClient();
    const watcher = await signedInClient();

    // A new company, saved once so that it is an ordinary record.
    const created = (await saver.postFetch("api/crudFetchId", {
      entity: "company",
      document: { company_name: "Workspace Journey Ltd" },
    })) as { document_id: string };
    const id = created.document_id;
    const fresh = await saver.open("company", id);
    expect(fresh.getSnapshot().hasUnsavedChanges).toBe(true); // temp until saved
    await fresh.save();
    expect(fresh.getSnapshot()).toMatchObject({ hasUnsavedChanges: false, data: { _id: id } });
    expect(fresh.getSnapshot().data?.temp).not.toBe(true);

    await waitFor("the watcher's connection", () => watcher.channel.status() === "connected");
    const watched = await watcher.open("company", id);
    watched.updateField("company_notes", "call back on Monday");
    expect(watched.getSnapshot().hasUnsavedChanges).toBe(true);

    fresh.updateField("company_phone", "555-0100");
    fresh.updateField("meta__active_tab", "contacts");
    await fresh.save();
    expect(fresh.getSnapshot()).toMatchObject({
      hasUnsavedChanges: false,
      data: { company_phone: "555-0100", meta__active_tab: "contacts" },
    });

    await waitFor(
      "the pushed patch",
      () => watched.getSnapshot().data?.company_phone === "555-0100",
    );
    const seen = watched.getSnapshot();
    expect(seen.baseline?.company_phone).toBe("555-0100");
    expect(seen.data?.company_notes).toBe("call back on Monday");
    expect(seen.hasUnsavedChanges).toBe(true);
    expect(watcher.raise).toHaveBeenCalledWith(DOC_PATCH_EVENT, {
      docId: id,
      patch: expect.objectContaining({ company_phone: "555-0100" }) as unknown,
    });

    // Taking back its own edit leaves nothing unsaved: the pushed field is not an edit.
    watched.updateField("company_notes", seen.baseline?.company_notes ?? null);
    expect(watched.getSnapshot().hasUnsavedChanges).toBe(false);
  }, 60000);

  it("opens the live comparison and the stored snapshot of a saved record in floating windows", async () => {
    const client = await signedInClient();
    const created = (await client.postFetch("api/crudFetchId", {
      entity: "company",
      document: { company_name: "Snapshot Journey Ltd" },
    })) as { document_id: string };
    const id = created.document_id;
    const workspace = await client.open("company", id);
    await workspace.save();
    workspace.updateField("company_phone", "555-0199");
    await workspace.save();

    const log = vi.fn();
    const placement = createPlacementStore({
      storage: createClientStorage(() => memoryStore()),
      postFetch: client.postFetch,
      log,
    });
    await placement.actions.openLiveSnapshotWindow(id, "company");
    const live = placement.getSnapshot().floats.find((win) => win.id === `snapshot-live-${id}`);
    expect(live).toMatchObject({
      title: "NOW :: Snapshot Journey Ltd",
      kind: "snapshot",
      readonly: true,
      payload: { entity: "company", snapshotId: `live-${id}`, newerSnapshotId: null },
    });
    const older = live?.payload.olderSnapshotId;
    expect(typeof older).toBe("string");

    await placement.actions.openSnapshotWindow(older as string);
    const stored = placement
      .getSnapshot()
      .floats.find((win) => win.id === `snapshot-${String(older)}`);
    expect(stored).toMatchObject({
      title: "SNAP :: Snapshot Journey Ltd",
      payload: { entity: "company", snapshotId: older },
    });
    expect(stored?.payload.snapshotDate).toBeTruthy();
    expect(log).not.toHaveBeenCalled();
    placement.dispose();
  }, 60000);
});
