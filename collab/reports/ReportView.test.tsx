// @vitest-environment happy-dom

import { act, type ReactNode } from "react";
import { describe, expect, it, vi } from "vitest";
import { mountRoot } from "../../client/testing/reactRoot.ts";
import { ToastProvider } from "../../client/toast/ToastProvider.tsx";
import { createToastStore } from "../../client/toast/toastStore.ts";
import {
  ConfigProvider,
  createConfigStore,
  type SaveCtx,
  type WindowController,
} from "../../records/index.ts";
import ReportView from "./ReportView.tsx";

// The page measures once the fonts are ready; the test document has no font loading.
if (!("fonts" in document)) {
  Object.defineProperty(document, "fonts", {
    value: { ready: Promise.resolve() },
    configurable: true,
  });
}

/** Lets answers and frames come, a little at a time, until `check` holds. */
async function waitFor(what: string, check: () => boolean): Promise<void> {
  for (let i = 0; i < 200; i++) {
    if (check()) return;
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 10));
    });
  }
  throw new Error(`timed out waiting for ${what}`);
}

const SHEET = [
  { type: "report_title", title: "Order sheet SO-1" },
  {
    type: "shop_table",
    id: "sign_off",
    rows: [
      {
        cells: [
          { text: "Crew", header: true },
          { text: "", editable: true, field: "arrived" },
          { text: "n/a", editable: true, field: "done" },
        ],
      },
    ],
  },
];

function setUp(
  canSave: boolean,
  save: (body: unknown) => Promise<unknown> = (body) => Promise.resolve(body),
) {
  const postFetch = vi.fn((path: string, body?: unknown) =>
    path === "api/reportFetch"
      ? Promise.resolve({
          report: {
            title: "Order sheet",
            sections: SHEET,
            can_save: canSave,
            report_export_name: "Sheet",
          },
          reportDoc: { _id: "d1", arrived: true },
        })
      : save(body),
  );
  let slot: ReactNode = null;
  const saveCtx: SaveCtx[] = [];
  const controller: WindowController = {
    setTitle: vi.fn(),
    setSaveCtx: (ctx) => saveCtx.push(ctx),
    setBoxConfigCtx: vi.fn(),
    setRightSlot: (content) => {
      slot = content;
    },
  };
  const view = mountRoot();
  const header = mountRoot();
  act(() => {
    view.root.render(
      <ToastProvider store={createToastStore()}>
        <ConfigProvider store={createConfigStore({ postFetch, log: vi.fn() })}>
          <ReportView
            reportName="order_sheet"
            documentId="o1"
            windowId="report-order_sheet-o1"
            controller={controller}
          />
        </ConfigProvider>
      </ToastProvider>,
    );
  });
  const drawHeader = () => {
    act(() => {
      header.root.render(<>{slot}</>);
    });
  };
  const cells = () => [...view.container.querySelectorAll(".report-page .report-shop-table td")];
  const saveButton = () => {
    drawHeader();
    return header.container.querySelector<HTMLButtonElement>("[data-save-state]");
  };
  const click = (element: Element | null | undefined) => {
    act(() => {
      (element as HTMLElement).click();
    });
  };
  return { postFetch, view, header, cells, saveButton, drawHeader, click, saveCtx };
}

describe("ReportView", () => {
  it("ticks cells, shows the save state, asks the frame to confirm a close while dirty, and saves", async () => {
    const t = setUp(true);
    expect(t.view.container.textContent).toContain("Loading report…");
    await waitFor("the form table", () => t.cells().length === 2);
    expect(t.cells().map((c) => c.textContent)).toEqual(["X", ""]);
    expect(t.cells().every((c) => c.classList.contains("report-shop-table__tick"))).toBe(true);
    expect(t.saveButton()?.textContent).toBe("saved");

    t.click(t.cells()[1]);
    expect(t.cells().map((c) => c.textContent)).toEqual(["X", "X"]);
    expect(t.saveButton()?.dataset.saveState).toBe("unsaved");
    expect(t.saveCtx.at(-1)).toMatchObject({ hasUnsavedChanges: true });
    // A field the saved copy did not hold stays a change; one it held, ticked twice, is back where it was.
    t.click(t.cells()[1]);
    expect(t.saveButton()?.dataset.saveState).toBe("unsaved");
    t.click(t.cells()[0]);
    t.click(t.cells()[0]);
    t.click(t.cells()[1]);
    t.click(t.saveButton());
    await waitFor("saved", () => t.saveButton()?.dataset.saveState === "saved");
    expect(t.postFetch).toHaveBeenLastCalledWith("api/reportSave", {
      reportDoc: { _id: "d1", arrived: true, done: true },
    });
    expect(t.saveCtx.at(-1)).toMatchObject({ hasUnsavedChanges: false });
    expect(t.header.container.querySelector("[data-report-export]")?.textContent).toBe("Export");
  });

  it("stays unsaved when a save fails", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const t = setUp(true, () => Promise.reject(new Error("down")));
    await waitFor("the form table", () => t.cells().length === 2);
    t.click(t.cells()[1]);
    t.click(t.saveButton());
    await waitFor("unsaved", () => t.saveButton()?.dataset.saveState === "unsaved");
    expect(console.error).toHaveBeenCalledWith("reportSave error:", expect.any(Error));
  });

  it("shows the cells' texts and no save button when the report cannot be saved", async () => {
    const t = setUp(false);
    await waitFor("the form table", () => t.cells().length === 2);
    expect(t.cells().map((c) => c.textContent)).toEqual(["", "n/a"]);
    t.click(t.cells()[1]);
    expect(t.cells().map((c) => c.textContent)).toEqual(["", "n/a"]);
    expect(t.saveButton()).toBeNull();
    expect(t.header.container.querySelector("[data-report-export]")).not.toBeNull();
  });
});
