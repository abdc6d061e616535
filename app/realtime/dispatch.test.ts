import { describe, expect, it, vi } from "vitest";
import { openedChannel } from "../../client/realtime/testing.ts";
import { pushedEvents } from "./dispatch.ts";
import { recordingTargets } from "./testing.ts";

/** The dispatch behind a channel over a fake socket, with targets that record. */
function setup() {
  const recorded = recordingTargets();
  const opened = openedChannel((signOut) => pushedEvents(recorded.targets, signOut));
  return { ...opened, ...recorded };
}

describe("pushed events", () => {
  it("hands a refreshed record to the session configuration", () => {
    const s = setup();
    const dataDoc = { _id: "o1", total: 5 };
    s.socket().fire("emitWorkspaceRefresh", { entity: "order", dataDoc, newDocument: true });
    expect(s.targets.config.socketUpdateTableRow).toHaveBeenCalledWith("order", dataDoc, true);
  });

  it.each([
    ["server truth", false],
    ["an unsaved edit", true],
  ])("applies a patch as %s, then calls the listeners and raises the window event", (_c, dirty) => {
    const s = setup();
    const order: string[] = [];
    s.targets.applyWorkspacePatch.mockImplementation(() => order.push("registry"));
    s.targets.notifyPatch.mockImplementation((docId: string) => order.push(`listeners ${docId}`));
    const patch = { status: "done" };
    s.socket().fire("emitWorkspacePatch", { workspaceId: 42, patch, dirty });
    expect(s.targets.applyWorkspacePatch).toHaveBeenCalledWith({
      workspaceId: "42",
      patch,
      dirty,
    });
    expect(order).toEqual(["registry", "listeners 42"]);
    expect(s.targets.notifyPatch).toHaveBeenCalledWith("42", patch);
    expect(s.raised).toEqual([["socket:docPatch", { docId: "42", patch }]]);
  });

  it("passes a prepend to the workspace store only", () => {
    const s = setup();
    s.socket().fire("emitWorkspacePrepend", {
      workspaceId: "d1",
      prependKey: "notes",
      prependValue: { text: "hi" },
      dirty: false,
    });
    expect(s.targets.applyWorkspacePrepend).toHaveBeenCalledWith({
      workspaceId: "d1",
      prependKey: "notes",
      prependValue: { text: "hi" },
      dirty: false,
    });
    expect(s.targets.notifyPatch).not.toHaveBeenCalled();
    expect(s.raised).toEqual([]);
  });

  it.each<[string, Record<string, unknown>, (s: ReturnType<typeof setup>) => void]>([
    [
      "linkCount 0",
      { label: "linkCount", count: 0 },
      (s) => {
        expect(s.targets.config.setLinkCount).toHaveBeenCalledWith(0);
      },
    ],
    [
      "reminderCount",
      { label: "reminderCount", count: 7 },
      (s) => {
        expect(s.targets.config.setReminderCount).toHaveBeenCalledWith(7);
      },
    ],
    [
      "executeFunction",
      { label: "executeFunction", functionName: "initZones" },
      (s) => {
        expect(s.raised).toEqual([["socket:executeFunction", { functionName: "initZones" }]]);
      },
    ],
    [
      "goOffline",
      { label: "goOffline" },
      (s) => {
        expect(s.store.entries()).not.toHaveProperty("demoAccessToken");
        expect(s.reload).toHaveBeenCalledOnce();
      },
    ],
  ])("user action %s", (_case, action, check) => {
    const s = setup();
    s.socket().fire("emitUserUpdate", { action });
    check(s);
  });

  it("opens a forced document through the shell bridge when one is published", () => {
    const s = setup();
    s.socket().fire("emitUserUpdate", {
      action: { label: "forceOpenDoc", entity: "order", _id: "o1" },
    });
    const openBox = vi.fn();
    s.targets.shellBridge.openBox = openBox;
    s.socket().fire("emitUserUpdate", {
      action: { label: "forceOpenDoc", entity: "order", _id: "o1" },
    });
    expect(openBox).toHaveBeenCalledExactlyOnceWith("order", "o1");
  });

  it.each([
    ["no action", {}],
    ["an unknown label", { action: { label: "dance" } }],
    ["no payload", undefined],
  ])("ignores a user update with %s", (_case, payload) => {
    const s = setup();
    s.socket().fire("emitUserUpdate", payload);
    expect(s.reload).not.toHaveBeenCalled();
    expect(s.raised).toEqual([]);
    expect(s.log).not.toHaveBeenCalled();
  });

  it("sets the flag count and replaces the locked documents", () => {
    const s = setup();
    const locked = { d1: { user_id: "u2", locked_at: "2026-12-01" } };
    s.socket().fire("emitAllUpdate", { updateName: "flagCount", updateDoc: 3 });
    s.socket().fire("emitAllUpdate", { updateName: "lockedDocs", updateDoc: locked });
    s.socket().fire("emitAllUpdate", { updateName: "somethingElse", updateDoc: 1 });
    expect(s.targets.config.setFlagCount).toHaveBeenCalledExactlyOnceWith(3);
    expect(s.targets.config.setLockedDocs).toHaveBeenCalledExactlyOnceWith(locked);
  });

  it("accumulates flagged-document updates", () => {
    const s = setup();
    s.socket().fire("emitAllUpdate", { updateName: "flaggedDocs", updateDoc: { a: true } });
    s.socket().fire("emitAllUpdate", {
      updateName: "flaggedDocs",
      updateDoc: { b: true, a: false },
    });
    expect(s.flagged()).toEqual({ b: true });
  });

  it("reports a failing handler and keeps receiving", () => {
    const s = setup();
    const failure = new Error("listener broke");
    s.targets.notifyPatch.mockImplementation(() => {
      throw failure;
    });
    s.socket().fire("emitWorkspacePatch", { workspaceId: "d1", patch: {}, dirty: false });
    s.socket().fire("emitAllUpdate", { updateName: "flagCount", updateDoc: 1 });
    expect(s.log).toHaveBeenCalledWith("Realtime emitWorkspacePatch handler error:", failure);
    expect(s.targets.config.setFlagCount).toHaveBeenCalledWith(1);
  });
});
