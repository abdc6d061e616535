// @vitest-environment happy-dom

import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { mountRoot } from "../testing/reactRoot.ts";
import { memoryStore } from "../storage/index.ts";
import { SystemDashboard } from "./SystemDashboard.tsx";

const GB = 1024 ** 3;

const ANSWERS: Record<string, unknown> = {
  "api/systemResourcesFetch": {
    system_data: {
      host: {
        storage: {
          usedBytes: 40 * GB,
          totalBytes: 100 * GB,
          bar: [
            { key: "vantle", label: "vantle", percent: 30, tone: "used", baseKey: "vantle" },
            { key: "mail", label: "mail", percent: 10, tone: "used", baseKey: "mail" },
            { key: "unused", label: "Unused", percent: 60, tone: "unused", baseKey: "unused" },
          ],
        },
      },
      projects: [
        { projectName: "vantle", storage: { bytes: 30 * GB } },
        { projectName: "mail", storage: { bytes: 10 * GB } },
      ],
    },
  },
  "api/systemSummaryFetch": { system_data: { host: { cpu: { cores: 8 } } } },
  "api/systemBackupsFetch": { backup_docs: [], backup_total: 0 },
  "api/systemDriveFetch": {
    drive_data: { status: "plugged_in_not_mounted", message: "Plugged in", mounted: false },
  },
};

async function flush() {
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

async function renderDashboard(stored: Record<string, string>, answers = ANSWERS) {
  const backend = memoryStore(stored);
  const storage = {
    read: (key: string) => backend.getItem(key),
    write: (key: string, value: string) => {
      backend.setItem(key, value);
      return true;
    },
  };
  const pending: ((answer: unknown) => void)[] = [];
  const postFetch = vi.fn((path: string) => {
    if (path === "api/driveMountAction") {
      return new Promise<unknown>((resolve) => pending.push(resolve));
    }
    return Promise.resolve(answers[path]);
  });
  const { container, root } = mountRoot();
  act(() => {
    root.render(<SystemDashboard postFetch={postFetch} storage={storage} />);
  });
  await flush();
  const q = (selector: string) => container.querySelector<HTMLElement>(selector);
  return { container, q, postFetch, backend, pending };
}

describe("SystemDashboard", () => {
  it("highlights a pointed row and leaves only its share of the bar dark", async () => {
    const { q, container } = await renderDashboard({});
    const card = q("[data-testid=sys-host-storage]");
    expect(card?.textContent).toContain("40.00 GB of 100.00 GB used");
    const rows = [...(card?.querySelectorAll("tr") ?? [])];
    expect(rows.map((row) => row.textContent)).toEqual(["vantle30.00 GB30%", "mail10.00 GB10%"]);
    const tones = () =>
      [...(card?.querySelectorAll(".sys-bar__segment") ?? [])].map((s) =>
        s.getAttribute("data-tone"),
      );
    expect(tones()).toEqual(["used", "used", "unused"]);
    act(() => {
      rows[1]?.dispatchEvent(new MouseEvent("mouseover", { bubbles: true }));
    });
    expect(tones()).toEqual(["unused", "used", "unused"]);
    expect(rows.map((row) => row.classList.contains("is-faded"))).toEqual([true, false]);
    expect(card?.querySelector(".sys-bar__segment")?.getAttribute("title")).toBe("vantle (30%)");
    expect(container.querySelector("[data-testid=sys-host]")?.textContent).toContain("Cores8");
  });

  it("shows the drive and mounts it once, reading it again after the action", async () => {
    const { q, postFetch, pending } = await renderDashboard({ os_systems_menu: "backups" });
    expect(q("[data-testid=sys-drive] [data-colour]")?.textContent).toBe("Not Mounted");
    expect(q("[data-testid=sys-drive] [data-colour]")?.dataset.colour).toBe("yellow");
    expect(q("[data-testid=sys-drive-usage]")).toBeNull();
    const button = () => q("[data-testid=sys-mount-button]") as HTMLButtonElement;
    expect([button().textContent, button().dataset.colour, button().disabled]).toEqual([
      "Unmounted",
      "grey",
      false,
    ]);
    expect(q("[data-testid=sys-mount-note]")?.textContent).toBe(
      "Drive is unmounted — safe to unplug",
    );

    act(() => {
      button().click();
    });
    expect([button().textContent, button().disabled]).toEqual(["Mounting…", true]);
    act(() => {
      button().click();
    });
    const actions = () => postFetch.mock.calls.filter(([path]) => path === "api/driveMountAction");
    expect(actions()).toEqual([["api/driveMountAction", { action: "mount" }]]);

    const reads = postFetch.mock.calls.filter(([path]) => path === "api/systemDriveFetch").length;
    pending[0]?.({});
    await flush();
    expect(postFetch.mock.calls.filter(([path]) => path === "api/systemDriveFetch")).toHaveLength(
      reads + 1,
    );
    expect(button().disabled).toBe(false);
    expect(q("[data-testid=sys-pager]")?.textContent).toBe("←1 / 1→");
  });

  it("widens the right column while the handle is dragged left and stores it on release", async () => {
    const { q, backend } = await renderDashboard({ os_dock_sys_right_width: "150" });
    expect(q("[data-testid=sys-side]")?.style.width).toBe("460px");
    act(() => {
      q("[data-testid=sys-resize]")?.dispatchEvent(
        new PointerEvent("pointerdown", { bubbles: true, clientX: 1000 }),
      );
    });
    expect(document.documentElement.classList.contains("sys-resizing")).toBe(true);
    act(() => {
      window.dispatchEvent(new PointerEvent("pointermove", { clientX: 900 }));
    });
    expect(q("[data-testid=sys-side]")?.style.width).toBe("560px");
    expect(backend.getItem("os_dock_sys_right_width")).toBe("150");
    act(() => {
      window.dispatchEvent(new PointerEvent("pointerup", { clientX: 900 }));
    });
    expect(backend.getItem("os_dock_sys_right_width")).toBe("560");
    expect(document.documentElement.classList.contains("sys-resizing")).toBe(false);
  });
});
