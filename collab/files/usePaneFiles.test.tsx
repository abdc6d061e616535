// @vitest-environment happy-dom

import { act, useSyncExternalStore } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { mountRoot } from "../../client/testing/reactRoot.ts";
import { createWorkspaceRegistry, type WorkspaceRegistry } from "../../records/index.ts";
import { createDropTargetRegistry, type DropTargetRegistry } from "../drag/dropTargets.ts";
import { fakeElement, fakeZIndex } from "../drag/testing.ts";
import type { PaneFilesHandle } from "./paneFiles.ts";
import { usePaneFiles, type PaneFilesOptions } from "./usePaneFiles.ts";

const host = vi.hoisted(() => ({ invoke: vi.fn() }));
vi.mock("../../client/host/index.ts", async (original) => ({
  ...(await original<object>()),
  invoke: host.invoke,
}));

beforeEach(() => {
  host.invoke.mockReset();
  localStorage.setItem("systemEnv", "demo");
  localStorage.setItem("demoClientApi", "https://org.example.com/");
  localStorage.setItem("demoAccessToken", "tok");
});

/** A pane as the frame wires it, showing what it holds. */
function Pane({
  options,
  seen,
}: {
  options: PaneFilesOptions;
  seen: (h: PaneFilesHandle) => void;
}) {
  const handle = usePaneFiles(options);
  seen(handle);
  const state = useSyncExternalStore(handle.files.subscribe, handle.files.getState);
  return (
    <div>
      <span data-uploading={state.uploading} />
      {state.list.map((file) => (
        <span key={file.id} data-file={file.id}>
          {file.status}
        </span>
      ))}
    </div>
  );
}

function setup(folder: PaneFilesOptions["folder"] = { entity: "order", documentId: "o1" }) {
  const { container, root } = mountRoot();
  const dropTargets: DropTargetRegistry = createDropTargetRegistry(fakeZIndex);
  dropTargets.register("dock-left", fakeElement(0, 0, 100, 100));
  const workspaces: WorkspaceRegistry = createWorkspaceRegistry();
  let handle: PaneFilesHandle | null = null;
  act(() => {
    root.render(
      <Pane
        options={{ windowId: "dock-left", dropTargets, workspaces, listDocumentId: "o1", folder }}
        seen={(h) => (handle = h)}
      />,
    );
  });
  return {
    container,
    root,
    dropTargets,
    workspaces,
    handle: () => handle,
    uploading: () => container.querySelector("[data-uploading]")?.getAttribute("data-uploading"),
    statuses: () =>
      [...container.querySelectorAll("[data-file]")].map(
        (e) => `${e.getAttribute("data-file")}:${e.textContent}`,
      ),
  };
}

const settle = () =>
  act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });

describe("a pane's files", () => {
  it("takes its list from the record's pushed patches that carry file_docs", () => {
    const { workspaces, statuses } = setup();
    act(() => {
      workspaces.notifyPatch("o1", {
        file_docs: [{ _id: "f1", file_upload_status: "Processing" }],
      });
    });
    expect(statuses()).toEqual(["f1:Processing"]);
    act(() => {
      workspaces.notifyPatch("o1", { order_total: 3 });
      workspaces.notifyPatch("o2", { file_docs: [] });
    });
    expect(statuses()).toEqual(["f1:Processing"]);
    act(() => {
      workspaces.notifyPatch("o1", { file_docs: [{ _id: "f1", file_upload_status: "Processed" }] });
    });
    expect(statuses()).toEqual(["f1:Processed"]);
  });

  it("uploads files dropped on it to its record, counting until each request ends", async () => {
    const answers: ((answer: unknown) => void)[] = [];
    host.invoke.mockImplementation(() => new Promise((resolve) => answers.push(resolve)));
    const { dropTargets, uploading } = setup();
    act(() => {
      dropTargets.hitTest(50, 50)?.onFileDrop?.([
        { path: "/tmp/a.pdf", name: "a.pdf", type: "" },
        { path: "/tmp/b.png", name: "b.png", type: "" },
        { path: "/tmp/c", name: "c", type: "" },
      ]);
    });
    await settle();
    expect(uploading()).toBe("3");
    expect(host.invoke).toHaveBeenCalledWith("upload_file", {
      path: "/tmp/b.png",
      url: "https://org.example.com/api/addFile",
      token: "tok",
      fields: { folder_entity: "order", folder_document_id: "o1" },
      fileName: "b.png",
      contentType: "image/png",
      uploadId: expect.any(String) as unknown,
    });
    answers[0]?.({ status: 200, body: "{}" });
    await settle();
    expect(uploading()).toBe("2");
    answers[1]?.({ status: 200, body: "{}" });
    answers[2]?.({ status: 200, body: "{}" });
    await settle();
    expect(uploading()).toBe("0");
  });

  it("uploads the paths chosen in the file dialog, and nothing when it is cancelled", async () => {
    host.invoke.mockImplementation((name: string) =>
      Promise.resolve(name === "pick_files" ? ["C:\\docs\\scan.JPG"] : { status: 200, body: "" }),
    );
    const { handle } = setup();
    await act(() => handle()?.pickAndUpload());
    await settle();
    expect(host.invoke).toHaveBeenCalledWith(
      "upload_file",
      expect.objectContaining({ fileName: "scan.JPG", contentType: "image/jpeg" }),
    );
    host.invoke.mockReset();
    host.invoke.mockResolvedValue(null);
    await act(() => handle()?.pickAndUpload());
    expect(host.invoke.mock.calls).toEqual([["pick_files"]]);
  });

  it("a report or snapshot pane takes no drops, and a closed pane leaves the registry", () => {
    const report = setup(null);
    expect(report.dropTargets.hitTest(50, 50)?.onFileDrop).toBeNull();
    const record = setup();
    expect(record.dropTargets.hitTest(50, 50)?.onFileDrop).toBeTypeOf("function");
    act(() => {
      record.root.unmount();
    });
    expect(record.dropTargets.hitTest(50, 50)?.onFileDrop).toBeNull();
  });
});
