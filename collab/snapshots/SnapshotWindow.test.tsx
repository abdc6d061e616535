// @vitest-environment happy-dom

import { act } from "react";
import { describe, expect, it, vi } from "vitest";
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
} from "../../records/index.ts";
import { SnapshotBody, SnapshotNav, SnapshotTags } from "./SnapshotWindow.tsx";

const BOX = {
  workspaceSchema: {
    sections: [
      { section_type: "text_fragment", section_key: "status", section_label: "Status" },
      { section_type: "text_fragment", section_key: "note", section_label: "Note" },
    ],
  },
};

/** The newest snapshot of order o1: status Draft then, Confirmed now. */
const NEWEST = {
  data: { _id: "o1", document_title: "Order 1", status: "Draft", note: "same" },
  diff: { status: "changed" },
  array_summaries: {},
  box_config: BOX,
  entity: "order",
  snapshotId: "s9",
  snapshotDate: "2026-01-05T09:30:00",
  createdBy: { user_full_name: "Ann Lee" },
  olderSnapshotId: "s8",
  newerSnapshotId: null,
};

const controller = { setTitle: vi.fn(), setSaveCtx: vi.fn(), setBoxConfigCtx: vi.fn() };

function Window() {
  const win = useWorkSpaceState((state) => state.floats[0]);
  if (!win) return null;
  return (
    <div data-window-id={win.id} data-title={win.title}>
      <SnapshotNav win={win} />
      <SnapshotTags win={win} />
      <SnapshotBody win={win} controller={controller} />
    </div>
  );
}

async function setup(postFetch: (path: string, body?: unknown) => Promise<unknown>) {
  const { container, root } = mountRoot();
  const storage = createClientStorage(() => memoryStore({}));
  const placement = createPlacementStore({ storage });
  const registry = createWorkspaceRegistry({ defer: () => undefined });
  const bridge = createShellBridge();
  bridge.publish({ postFetch });
  placement.actions.openWindow(NEWEST, { id: "snapshot-s9", kind: "snapshot", readonly: true });
  await act(async () => {
    root.render(
      <WorkSpaceProvider store={placement} registry={registry}>
        <ShellBridgeProvider bridge={bridge}>
          <ConfigProvider store={createConfigStore({ postFetch, log: vi.fn() })}>
            <Window />
          </ConfigProvider>
        </ShellBridgeProvider>
      </WorkSpaceProvider>,
    );
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
  const find = (css: string) => container.querySelector<HTMLButtonElement>(css);
  const tags = () =>
    [...container.querySelectorAll(".win__snapshot-tag")].map((tag) => tag.textContent);
  return { container, registry, placement, find, tags };
}

const settle = () =>
  act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });

describe("a snapshot window", () => {
  it("steps one at a time, replacing the window in place, and logs a failed step", async () => {
    const answers: { body: unknown; answer: (value: unknown) => void; fail: (e: Error) => void }[] =
      [];
    const postFetch = vi.fn((path: string, body?: unknown) =>
      path === "api/snapshotFetch"
        ? new Promise<unknown>((resolve, reject) => {
            answers.push({ body, answer: resolve, fail: reject });
          })
        : Promise.resolve({ _id: "o1", status: "Draft", note: "same" }),
    );
    const { find, tags, container, placement } = await setup(postFetch);
    // The title stays the snapshot's: the record's view does not rename the window.
    expect(controller.setBoxConfigCtx).toHaveBeenCalled();
    expect(controller.setTitle).not.toHaveBeenCalled();
    expect(tags()[0]).toBe("Ann Lee");
    expect(tags()[1]).toMatch(/^Jan 5 \S/);
    const newer = find('[data-snapshot-step="newer"]');
    const older = find('[data-snapshot-step="older"]');
    act(() => {
      newer?.click();
      newer?.click();
    });
    expect(answers.map((a) => a.body)).toEqual([{ document_id: "o1", entity: "order" }]);
    expect(newer?.disabled && older?.disabled).toBe(true);
    answers[0]?.answer({
      ...NEWEST,
      data: { ...NEWEST.data, status: "Confirmed" },
      older_id: "s9",
      newer_id: null,
    });
    await settle();
    expect(tags()).toEqual(["Since Last Save", "current"]);
    expect(container.querySelector("[data-title]")?.getAttribute("data-title")).toBe(
      "SNAP :: Order 1",
    );
    expect(placement.getSnapshot().floats[0]?.id).toBe("snapshot-s9");
    expect(find('[data-snapshot-step="newer"]')?.disabled).toBe(true);

    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    act(() => {
      find('[data-snapshot-step="older"]')?.click();
    });
    expect(answers[1]?.body).toEqual({ snapshot_id: "s9" });
    answers[1]?.fail(new Error("gone"));
    await settle();
    expect(logged).toHaveBeenCalledWith("[SnapshotNavHeader]", expect.any(Error));
    expect(tags()).toEqual(["Since Last Save", "current"]);
    expect(find('[data-snapshot-step="older"]')?.disabled).toBe(false);
  });

  it("restores a field into the open record as an unsaved edit, and offers no restore for what is alike", async () => {
    const postFetch = vi.fn(() =>
      Promise.resolve({ _id: "o1", status: "Confirmed", note: "same", box_config: BOX }),
    );
    const { find, registry } = await setup(postFetch);
    registry.acquire("order", "o1", postFetch);
    await settle();
    expect(find('[data-restore-field="note"]')).toBeNull();
    expect(find("[data-snapshot-restore-all]")?.textContent).toBe("restore all changes");
    act(() => {
      find('[data-restore-field="status"]')?.click();
    });
    await settle();
    const state = registry.workspaceOf("o1")?.getSnapshot();
    expect(state?.data?.status).toBe("Draft");
    expect(state?.hasUnsavedChanges).toBe(true);
    expect(find('[data-restore-field="status"]')).toBeNull();
    expect(find("[data-snapshot-restore-all]")).toBeNull();
  });
});
