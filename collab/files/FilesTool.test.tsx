// @vitest-environment happy-dom

import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { mountRoot } from "../../client/testing/reactRoot.ts";
import { LotDragProvider } from "../drag/DragContext.tsx";
import type { LotDragController } from "../drag/lotDrag.ts";
import { testToolContext } from "../windows/testing.ts";
import { readFileDocs } from "./fileDocs.ts";
import { FilesButton } from "./FilesButton.tsx";
import { FilesTool } from "./FilesTool.tsx";
import { createPaneFiles } from "./paneFiles.ts";

const DAY_MS = 24 * 60 * 60 * 1000;

const pushed = (status: string) =>
  readFileDocs([
    {
      _id: "f1",
      file_name: "scan.pdf",
      file_upload_status: status,
      file_document_id: "fd1",
      created_date: new Date(Date.now() - 3 * DAY_MS - 1000).toISOString(),
      created_by: { user_full_name: "Ann Lee" },
    },
    {
      _id: "f2",
      file_name: "photo.png",
      file_upload_status: "Queued",
      file_document_id: "fd2",
      created_date: new Date().toISOString(),
      created_by: {},
    },
  ]) ?? [];

function setup() {
  const { container, root } = mountRoot();
  const files = createPaneFiles();
  const context = testToolContext({
    files: { files, upload: vi.fn(), pickAndUpload: vi.fn(() => Promise.resolve()) },
  });
  const drag = {
    startDrag: vi.fn(),
    isDragging: () => false,
    subscribe: () => () => undefined,
    cancel: vi.fn(),
  } satisfies LotDragController;
  act(() => {
    root.render(
      <LotDragProvider controller={drag}>
        <FilesTool context={context} />
      </LotDragProvider>,
    );
  });
  const cards = () =>
    [...container.querySelectorAll<HTMLElement>(".files-card")].map((card) => ({
      name: card.querySelector(".files-card__name")?.textContent,
      tag: card.querySelector(".files-card__status")?.className,
      body: card.querySelector(".files-card__body")?.textContent,
    }));
  const click = (css: string) => {
    act(() => {
      container.querySelector<HTMLElement>(css)?.click();
    });
  };
  return { container, files, context, drag, cards, click };
}

describe("the files tool", () => {
  it("asks the server to push the record's list when it opens", () => {
    const { context } = setup();
    expect(context.postFetch).toHaveBeenCalledWith("api/filesFetch", {
      document_id: "o1",
      options: { folder_entity: "order" },
    });
  });

  it("shows the drop hint until a list is pushed, then one card per file", () => {
    const { container, files, cards } = setup();
    expect(container.textContent).toContain("Drag files onto this window to upload");
    act(() => {
      files.setList(pushed("Extracting"));
    });
    expect(container.textContent).not.toContain("Drag files onto this window");
    expect(cards()).toEqual([
      { name: "scan.pdf", tag: "os-tag files-card__status os-bg--orange", body: "3dAnn Lee" },
      { name: "photo.png", tag: "os-tag files-card__status", body: "Today—" },
    ]);
  });

  it("opens a file's record from its name only once the pushed list says it is processed", () => {
    const { files, context, click } = setup();
    act(() => {
      files.setList(pushed("Extracting"));
    });
    click("[data-file-id=f1] .files-card__name");
    expect(context.openRecord).not.toHaveBeenCalled();
    act(() => {
      files.setList(pushed("Processed"));
    });
    click("[data-file-id=f1] .files-card__name");
    expect(context.openRecord).toHaveBeenCalledWith("file", "f1");
  });

  it("adds files through the file dialog", () => {
    const { context, click } = setup();
    click("[data-files-add]");
    expect(context.files.pickAndUpload).toHaveBeenCalledTimes(1);
  });

  it("drags a file by its handle as a file drag of its record", () => {
    const { container, files, drag } = setup();
    act(() => {
      files.setList(pushed("Processed"));
    });
    const handle = container.querySelector("[data-file-id=f1] [data-drag-handle]");
    act(() => {
      handle?.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 }));
    });
    expect(drag.startDrag).toHaveBeenCalledWith(
      expect.objectContaining({
        dragType: "file",
        lotRow: expect.objectContaining({ _id: "f1", file_name: "scan.pdf" }) as unknown,
        sourceEntity: "file",
        sourceField: "file_document_id",
        sourceDocumentId: "fd1",
        ghostLine1: "scan.pdf",
        ghostLine2: "Processed",
      }),
    );
  });
});

describe("the files button", () => {
  it.each([
    [0, false, "files", "false"],
    [3, false, "uploading", "true"],
    [1, true, "uploading", "true"],
  ])("with %i uploads running (open: %s) reads %s", (uploading, active, text, busy) => {
    const { container, root } = mountRoot();
    act(() => {
      root.render(<FilesButton active={active} uploading={uploading} onToggle={vi.fn()} />);
    });
    const button = container.querySelector<HTMLElement>("[data-tool-button=files]");
    expect(button?.textContent).toBe(text);
    expect(button?.dataset.uploading).toBe(busy);
    expect(button?.classList.contains("os-bg--blue")).toBe(uploading > 0);
    expect(button?.classList.contains("is-active")).toBe(active);
  });
});
