import { describe, expect, it, vi } from "vitest";
import { fakeFetch, json } from "../client/testing/fakeFetch.ts";
import type { WorkspaceHandle } from "../records/workspace/types.ts";
import { testSession } from "./testing.ts";

const SIGNED_IN = {
  systemEnv: "demo",
  demoClientApi: "https://org.example.com/",
  demoAccessToken: "tok",
};

/** An open workspace stand-in whose latest data is `data`. */
function openWorkspace(data: Record<string, unknown>): WorkspaceHandle {
  return {
    entity: "asset",
    getData: () => data,
    getBoxConfig: () => null,
    getInitialData: () => data,
    updateData: vi.fn(),
    patchData: vi.fn(),
    prependData: vi.fn(),
  };
}

describe("a session", () => {
  it("registers the sign-out routine: the server is told, the token removed, the page reloaded", async () => {
    const { fetch, calls } = fakeFetch(json(500, { error: "down" }));
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const { session, signIn, backend, reload } = testSession({ stored: SIGNED_IN, fetch });
    session.start();
    await signIn.logout();
    expect(calls.map((call) => [call.url, call.headers["X-Request-OS"]])).toEqual([
      ["https://org.example.com/api/logout", "vantle"],
    ]);
    expect(backend.entries()).not.toHaveProperty("demoAccessToken");
    expect(reload).toHaveBeenCalledOnce();
  });

  it("applies a pushed patch to the workspace open in its own registry", () => {
    const { session, socket, raise } = testSession({ stored: SIGNED_IN });
    const workspace = openWorkspace({ status: "open" });
    session.registry.register("42", workspace);
    session.start();
    const patch = { status: "done" };
    socket().fire("emitWorkspacePatch", { workspaceId: 42, patch, dirty: false });
    expect(workspace.updateData).toHaveBeenCalledWith(patch);
    expect(raise).toHaveBeenCalledWith("socket:docPatch", { docId: "42", patch });
  });

  it("opens a document the server forces open in a floating window", () => {
    const { session, socket } = testSession({ stored: SIGNED_IN });
    session.start();
    socket().fire("emitUserUpdate", {
      action: { label: "forceOpenDoc", entity: "order", _id: "o1" },
    });
    expect(session.placement.getSnapshot().floats.map((win) => [win.id, win.kind])).toEqual([
      ["o1", "order"],
    ]);
  });

  it("floats a docked document with its workspace's latest data from its registry", () => {
    const { session } = testSession();
    const { actions } = session.placement;
    session.registry.register("d1", openWorkspace({ document_title: "Pump" }));
    actions.setDockCapacity(1);
    actions.cascadeOpen("asset", "d1");
    actions.dockToFloat("left");
    expect(session.placement.getSnapshot().floats[0]).toMatchObject({
      id: "d1",
      title: "Pump",
      payload: { _preloadedData: { document_title: "Pump" } },
    });
  });

  it("undoes its start on dispose, and starts again", async () => {
    const { fetch, calls } = fakeFetch();
    const { session, sockets, backend, reload, signIn } = testSession({ stored: SIGNED_IN, fetch });
    session.start();
    session.start();
    expect(sockets).toHaveLength(1);
    session.dispose();
    expect(sockets[0]?.disconnects).toBe(1);
    expect(session.bridge.openBox).toBeUndefined();
    // Without the session's routine, signing out only removes the token.
    await signIn.logout();
    expect(calls).toEqual([]);
    expect(reload).not.toHaveBeenCalled();
    expect(backend.entries()).not.toHaveProperty("demoAccessToken");

    session.start();
    expect(sockets).toHaveLength(1);
    expect(session.bridge.openBox).toBeDefined();
  });
});
