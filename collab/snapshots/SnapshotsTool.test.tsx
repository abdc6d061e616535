// @vitest-environment happy-dom

import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { createShellBridge } from "../../client/shell-bridge/index.ts";
import { ShellBridgeProvider } from "../../client/shell-bridge/ShellBridgeProvider.tsx";
import { mountRoot } from "../../client/testing/reactRoot.ts";
import { testToolContext } from "../windows/testing.ts";
import { SnapshotsTool } from "./SnapshotsTool.tsx";

function render(answer: unknown) {
  const { container, root } = mountRoot();
  const bridge = createShellBridge();
  const openSnapshotWindow = vi.fn(() => Promise.resolve());
  const openLiveSnapshotWindow = vi.fn(() => Promise.resolve());
  bridge.publish({ openSnapshotWindow, openLiveSnapshotWindow });
  const context = testToolContext({ postFetch: vi.fn(() => Promise.resolve(answer)) });
  act(() => {
    root.render(
      <ShellBridgeProvider bridge={bridge}>
        <SnapshotsTool context={context} />
      </ShellBridgeProvider>,
    );
  });
  return { container, openSnapshotWindow, openLiveSnapshotWindow };
}

const settle = () =>
  act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });

describe("the snapshots tool", () => {
  it("leads with Since Last Save, names System for system snapshots, and opens rows", async () => {
    const { container, openSnapshotWindow, openLiveSnapshotWindow } = render({
      snapshot_docs: [
        {
          _id: "s2",
          created_date: "2026-01-05T09:30:00",
          created_by: { user_full_name: "Ann Lee" },
        },
        { _id: "s1", created_date: "2026-01-04T08:00:00" },
      ],
      snapshot_page: 0,
      snapshot_pages: 2,
    });
    await settle();
    const rows = [...container.querySelectorAll<HTMLTableRowElement>("tr")];
    expect(rows.map((row) => row.cells.length)).toEqual([1, 2, 2]);
    expect(rows[0]?.textContent).toBe("Since Last Save");
    expect(rows[1]?.cells[0]?.textContent).toMatch(/^Jan 5 - \S/);
    expect(rows[1]?.cells[1]?.textContent).toBe("Ann Lee");
    expect(rows[2]?.cells[1]?.textContent).toBe("System");
    expect(container.querySelector(".tool-pager")?.textContent).toBe("‹1 / 2›");
    act(() => {
      rows[0]?.click();
      rows[2]?.click();
    });
    expect(openLiveSnapshotWindow).toHaveBeenCalledWith("o1", "order");
    expect(openSnapshotWindow).toHaveBeenCalledWith("s1", "2026-01-04T08:00:00");
  });

  it("shows No snapshots yet and no Since Last Save row for a record without history", async () => {
    const { container } = render({ snapshot_docs: [], snapshot_pages: 1 });
    await settle();
    expect(container.textContent).toBe("No snapshots yet");
  });
});
