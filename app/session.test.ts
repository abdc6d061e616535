import { describe, expect, it, vi } from "vitest";
import { fakeFetch, json } from "../client/testing/fakeFetch.ts";
import { testSession } from "./testing.ts";

const SIGNED_IN = {
  systemEnv: "demo",
  demoClientApi: "https://org.example.com/",
  demoAccessToken: "tok",
};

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

  it("applies a pushed patch to the workspace open in its own registry and tells its listeners", async () => {
    const { session, socket, raise } = testSession({ stored: SIGNED_IN });
    const postFetch = vi.fn(() => Promise.resolve({ _id: "42", status: "open", box_config: {} }));
    const workspace = session.registry.acquire("order", "42", postFetch);
    await vi.waitFor(() => {
      expect(workspace.getSnapshot().data).toMatchObject({ status: "open" });
    });
    const heard = [vi.fn(), vi.fn()];
    for (const listener of heard) session.registry.onPatch("42", listener);
    session.start();
    const patch = { status: "done" };
    socket().fire("emitWorkspacePatch", { workspaceId: 42, patch, dirty: false });
    expect(workspace.getSnapshot().data).toMatchObject({ status: "done" });
    expect(workspace.getSnapshot().hasUnsavedChanges).toBe(false);
    for (const listener of heard) expect(listener).toHaveBeenCalledWith(patch);
    expect(raise).toHaveBeenCalledWith("socket:docPatch", { docId: "42", patch });
  });

  it("tells the server which records are open, again after a reconnect, and takes its presence pushes", () => {
    const { session, socket } = testSession({ stored: SIGNED_IN });
    session.start();
    const release = session.presence.register("o1", false);
    socket().serverConnects();
    socket().fire("emitPresence", {
      docId: "o1",
      people: [{ userId: "u2", name: "Ann Bell", initials: "AB", editing: true }],
    });
    expect(session.presence.others("o1").map((p) => p.initials)).toEqual(["AB"]);
    socket().serverDisconnects("transport close");
    socket().serverConnects();
    release();
    expect(socket().emitted.filter(([event]) => event.startsWith("presence:"))).toEqual([
      ["presence:open", { docId: "o1", dirty: false }],
      ["presence:open", { docId: "o1", dirty: false }],
      ["presence:close", { docId: "o1" }],
    ]);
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

  it("keeps and offers drafts only once the signed-in user is known, under that user's environment and server", async () => {
    const { fetch } = fakeFetch(json(200, { currentUserId: "u7" }));
    const kept = JSON.stringify({
      format: 1,
      id: "o1",
      entity: "order",
      title: "SO-1",
      revision: 3,
      edits: { status: "done" },
      base: { status: "open" },
    });
    const storage = {
      write: vi.fn(() => Promise.resolve(null)),
      list: vi.fn(() => Promise.resolve([{ id: "o1", text: kept }])),
      remove: vi.fn(() => Promise.resolve(null)),
    };
    const drafts = vi.fn(() => storage);
    const { session } = testSession({ stored: SIGNED_IN, fetch, drafts });
    session.start();
    expect(drafts).not.toHaveBeenCalled();
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    await session.config.initConfig();
    expect(drafts).toHaveBeenCalledExactlyOnceWith({
      environment: "demo",
      server: "https://org.example.com/",
      user: "u7",
    });
    await vi.waitFor(() => {
      expect(session.drafts.getSnapshot()).toEqual([{ id: "o1", entity: "order", title: "SO-1" }]);
    });
    session.dispose();
    expect(session.drafts.getSnapshot()).toEqual([]);
    expect(storage.remove).not.toHaveBeenCalled();
  });
});
