// @vitest-environment happy-dom

import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { AdminConfigProvider } from "../../records/config/AdminConfigProvider.tsx";
import { ConfigProvider } from "../../records/config/ConfigProvider.tsx";
import { createConfigStore } from "../../records/config/configStore.ts";
import { WorkSpaceProvider } from "../../records/placement/WorkSpaceProvider.tsx";
import { createPlacementStore } from "../../records/placement/placementStore.ts";
import { createWorkspaceRegistry } from "../../records/workspace/registry.ts";
import { SignInProvider } from "../../client/auth/SignInProvider.tsx";
import { createSignInState } from "../../client/auth/signInState.ts";
import { createClientStorage, memoryStore, type AppMode } from "../../client/storage/index.ts";
import { ToastProvider } from "../../client/toast/ToastProvider.tsx";
import { RealtimeProvider } from "../../client/realtime/RealtimeProvider.tsx";
import { openedChannel } from "../../client/realtime/testing.ts";
import { createToastStore } from "../../client/toast/toastStore.ts";
import { createShellBridge } from "../../client/shell-bridge/index.ts";
import { ShellBridgeProvider } from "../../client/shell-bridge/ShellBridgeProvider.tsx";
import { Shell } from "./Shell.tsx";
import { mountRoot } from "../../client/testing/reactRoot.ts";

function renderShell(mode: AppMode, stored: Record<string, string> = {}) {
  const storage = createClientStorage(() => memoryStore(stored));
  // The menu load never answers: the frame is what is under test.
  const postFetch = vi.fn(() => new Promise<never>(() => undefined));
  const config = createConfigStore({ postFetch });
  const adminPostFetch = vi.fn(() => new Promise<never>(() => undefined));
  const toasts = createToastStore();
  const placement = createPlacementStore({ storage });
  const registry = createWorkspaceRegistry();
  const realtime = openedChannel(() => ({}));
  const bridge = createShellBridge();
  const { container, root } = mountRoot();
  const render = (appMode: AppMode) => {
    act(() => {
      root.render(
        <SignInProvider state={createSignInState({ storage, reload: vi.fn() })}>
          <ToastProvider store={toasts}>
            <RealtimeProvider channel={realtime.channel}>
              <WorkSpaceProvider store={placement} registry={registry}>
                <ConfigProvider store={config}>
                  <AdminConfigProvider config={{ postFetch: adminPostFetch }}>
                    <ShellBridgeProvider bridge={bridge}>
                      <Shell appMode={appMode} setAppMode={vi.fn()} storage={storage} />
                    </ShellBridgeProvider>
                  </AdminConfigProvider>
                </ConfigProvider>
              </WorkSpaceProvider>
            </RealtimeProvider>
          </ToastProvider>
        </SignInProvider>,
      );
    });
  };
  render(mode);
  const text = (testId: string) => container.querySelector(`[data-testid=${testId}]`)?.textContent;
  return { container, postFetch, adminPostFetch, config, render, text, realtime };
}

describe("Shell", () => {
  it("shows that live updates are off from a lost connection until the channel is back", () => {
    const { text, realtime } = renderShell("operations");
    const note = () => text("connection-note");
    expect(note()).toBeUndefined();
    act(() => {
      realtime.socket().serverConnects();
    });
    expect(note()).toBeUndefined();
    act(() => {
      realtime.socket().serverDisconnects("transport close");
    });
    expect(note()).toBe("offline, reconnecting…");
    act(() => {
      realtime.socket().refuses("xhr poll error");
    });
    expect(note()).toBe("offline, reconnecting…");
    act(() => {
      realtime.socket().serverConnects();
    });
    expect(note()).toBeUndefined();
  });

  it("loads the menu once", () => {
    const { postFetch } = renderShell("operations");
    expect(postFetch).toHaveBeenCalledWith("api/userConfig", expect.anything());
    expect(postFetch).toHaveBeenCalledTimes(1);
  });

  it("in admin mode on the modeling route shows the modeling view, listing the loom through the administration surface, and no bottom-bar counters", async () => {
    // Loaded beforehand, the view's module resolves its lazy view at once.
    await import("../../intake/index.ts");
    const { container, postFetch, adminPostFetch } = renderShell("admin", {
      os_admin_route: "modeling",
    });
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(
      container.querySelector("[data-testid=admin-view] [data-testid=modeling-view]"),
    ).not.toBeNull();
    expect(container.querySelector("[data-mode=admin]")).not.toBeNull();
    expect(container.querySelector("[data-testid=lookup-slot]")).toBeNull();
    expect(adminPostFetch).toHaveBeenCalledWith("api/loomChildrenFetch", {});
    expect(postFetch).not.toHaveBeenCalledWith("api/loomChildrenFetch", expect.anything());
  });

  it.each([[{}], [{ os_admin_route: "audit" }]])(
    "in admin mode with %j shows the system dashboard, fetching through the administration surface",
    async (stored) => {
      // Loaded beforehand, the dashboard's module resolves its lazy view at once.
      await import("../../client/admin/SystemDashboard.tsx");
      const { container, postFetch, adminPostFetch } = renderShell("admin", stored);
      expect(container.querySelector("[data-mode=admin]")).not.toBeNull();
      expect(container.querySelector("[data-testid=lookup-slot]")).toBeNull();
      await act(async () => {
        await new Promise((resolve) => setTimeout(resolve, 0));
      });
      expect(
        container.querySelector("[data-testid=admin-view] [data-testid=sys-dashboard]"),
      ).not.toBeNull();
      expect(adminPostFetch).toHaveBeenCalledWith("api/systemResourcesFetch", {});
      expect(postFetch).not.toHaveBeenCalledWith("api/systemResourcesFetch", expect.anything());
    },
  );

  it("swaps the frames at once when the mode changes, keeping the session", () => {
    const { container, render, postFetch } = renderShell("operations");
    render("admin");
    expect(container.querySelector("[data-mode=admin]")).not.toBeNull();
    render("operations");
    expect(container.querySelector("[data-mode=operations]")).not.toBeNull();
    expect(postFetch).toHaveBeenCalledTimes(1);
  });

  it.each([
    [{ linkCount: 0, flagCount: 2, reminderCount: null }, ["F-2"]],
    [{ linkCount: 3, flagCount: 0, reminderCount: 1 }, ["S-3", "R-1"]],
  ])("shows the counters above 0 for %j", (counts, labels) => {
    const { container, config } = renderShell("operations");
    act(() => {
      config.setLinkCount(counts.linkCount);
      config.setFlagCount(counts.flagCount);
      config.setReminderCount(counts.reminderCount);
    });
    const shown = [...container.querySelectorAll(".os-counter")].map((b) => b.textContent);
    expect(shown).toEqual(labels);
  });

  it("darkens one counter at a time while its list is open", () => {
    const { container, config } = renderShell("operations");
    act(() => {
      config.setLinkCount(1);
      config.setFlagCount(1);
    });
    const button = (list: string) =>
      container.querySelector(`[data-testid=counter-${list}]`) as HTMLElement;
    const open = () =>
      [...container.querySelectorAll(".os-counter.is-open")].map((b) => b.textContent);
    act(() => {
      button("links").click();
    });
    expect(open()).toEqual(["S-1"]);
    act(() => {
      button("flags").click();
    });
    expect(open()).toEqual(["F-1"]);
    act(() => {
      button("flags").click();
    });
    expect(open()).toEqual([]);
  });
});
