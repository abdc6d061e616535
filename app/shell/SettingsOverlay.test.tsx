// @vitest-environment happy-dom

import { act, type ComponentProps } from "react";
import { describe, expect, it, vi } from "vitest";
import { SignInProvider } from "../../client/auth/SignInProvider.tsx";
import { createSignInState } from "../../client/auth/signInState.ts";
import { createClientStorage, memoryStore } from "../../client/storage/index.ts";
import { createLookSettings } from "./lookSettings.ts";
import { SettingsOverlay, type SupportRowState } from "./SettingsOverlay.tsx";
import { mountRoot } from "../../client/testing/reactRoot.ts";

type Props = Partial<ComponentProps<typeof SettingsOverlay>>;

function renderOverlay(props: Props = {}) {
  const storage = createClientStorage(() => memoryStore({ systemEnv: "demo" }));
  const reload = vi.fn();
  const signIn = createSignInState({ storage, reload });
  const onClose = vi.fn();
  const { container, root } = mountRoot();
  act(() => {
    root.render(
      <SignInProvider state={signIn}>
        <SettingsOverlay
          onClose={onClose}
          look={createLookSettings(storage, document.documentElement)}
          storage={storage}
          {...props}
        />
      </SignInProvider>,
    );
  });
  const row = (testId: string) => container.querySelector(`[data-testid=${testId}]`);
  const click = (testId: string) => {
    act(() => {
      (row(testId) as HTMLElement).click();
    });
  };
  return { container, row, click, onClose, reload };
}

const idleSupport = (fields: Partial<SupportRowState> = {}): SupportRowState => ({
  sharingActive: false,
  pending: false,
  agentOnline: true,
  requestSupport: vi.fn(),
  ...fields,
});

describe("SettingsOverlay", () => {
  it("shows the environment and leaves out the rows whose props are absent", () => {
    const { container, row } = renderOverlay();
    expect(container.textContent).toContain("Environment: demo");
    for (const id of ["settings-columns", "settings-support", "settings-mode-admin"]) {
      expect(row(id)).toBeNull();
    }
    expect(row("sign-out")?.textContent).toBe("Log Out");
  });

  it("passes the next dock capacity to the setter, wrapping from 3 columns to 1", () => {
    const setDockCapacity = vi.fn();
    const { row, click } = renderOverlay({ dockCapacity: 2, setDockCapacity });
    expect(row("settings-columns")?.textContent).toContain("3 Columns");
    click("settings-columns");
    expect(setDockCapacity).toHaveBeenCalledWith(0);
  });

  it("marks the current mode and closes after switching", () => {
    const setAppMode = vi.fn();
    const { row, click, onClose } = renderOverlay({ appMode: "operations", setAppMode });
    expect(row("settings-mode-operations")?.querySelector(".is-on")).not.toBeNull();
    expect(row("settings-mode-admin")?.querySelector(".is-on")).toBeNull();
    click("settings-mode-admin");
    expect(setAppMode).toHaveBeenCalledWith("admin");
    expect(onClose).toHaveBeenCalled();
  });

  it.each([
    ["active", { sharingActive: true }, false],
    ["pending", { pending: true }, false],
    ["online", {}, true],
    ["offline", { agentOnline: false }, false],
  ])("shows support %s and asks for it only when an agent is free", (status, fields, asks) => {
    const support = idleSupport(fields);
    const { row, click, onClose } = renderOverlay({ support });
    expect(row("settings-support")?.textContent).toBe(`Get Support ${status}`);
    click("settings-support");
    expect(support.requestSupport).toHaveBeenCalledTimes(asks ? 1 : 0);
    expect(onClose).toHaveBeenCalledTimes(asks ? 1 : 0);
  });

  it("signs out through the sign-in state", () => {
    const { click, reload } = renderOverlay();
    click("sign-out");
    expect(reload).toHaveBeenCalled();
  });
});
