// @vitest-environment happy-dom

import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { SignInProvider } from "../../client/auth/SignInProvider.tsx";
import { createSignInState } from "../../client/auth/signInState.ts";
import { createClientStorage, memoryStore } from "../../client/storage/index.ts";
import type { UpdateHost, UpdateObject } from "../../client/update/index.ts";
import { createLookSettings } from "./lookSettings.ts";
import { UpdatingSettingsOverlay } from "./UpdatingSettingsOverlay.tsx";
import { mountRoot } from "../../client/testing/reactRoot.ts";

const UPDATE: UpdateObject = {
  rid: 7,
  currentVersion: "0.1.30",
  version: "0.1.31",
  date: null,
  body: "",
  rawJson: {},
};

async function renderWith(host: UpdateHost, onClose = vi.fn()) {
  const storage = createClientStorage(() => memoryStore({}));
  const signIn = createSignInState({ storage, reload: vi.fn() });
  const { container, root } = mountRoot();
  await act(async () => {
    root.render(
      <SignInProvider state={signIn}>
        <UpdatingSettingsOverlay
          onClose={onClose}
          look={createLookSettings(storage, document.documentElement)}
          storage={storage}
          updateHost={host}
        />
      </SignInProvider>,
    );
    await Promise.resolve();
  });
  return container;
}

describe("UpdatingSettingsOverlay", () => {
  it("offers a found update in its row and installs it with the progress overlay", async () => {
    const host: UpdateHost = {
      check: () => Promise.resolve(UPDATE),
      downloadAndInstall: vi.fn(() => new Promise<void>(() => undefined)),
      restart: vi.fn(() => Promise.resolve()),
    };
    const container = await renderWith(host);
    const row = container.querySelector<HTMLElement>(".settings-row--update");
    expect(row?.textContent).toBe("Update Available");
    await act(async () => {
      row?.click();
      await Promise.resolve();
    });
    expect(host.downloadAndInstall).toHaveBeenCalledWith(UPDATE, expect.any(Function));
    expect(container.querySelector("[aria-label='Installing Update']")).not.toBeNull();
  });

  it("closes on Escape before an install, and not while the install runs", async () => {
    const host: UpdateHost = {
      check: () => Promise.resolve(UPDATE),
      downloadAndInstall: vi.fn(() => new Promise<void>(() => undefined)),
      restart: vi.fn(() => Promise.resolve()),
    };
    const onClose = vi.fn();
    const container = await renderWith(host, onClose);
    const escape = () => {
      act(() => {
        window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
      });
    };
    escape();
    expect(onClose).toHaveBeenCalledOnce();
    await act(async () => {
      container.querySelector<HTMLElement>(".settings-row--update")?.click();
      await Promise.resolve();
    });
    escape();
    escape();
    expect(onClose).toHaveBeenCalledOnce();
    expect(container.querySelector("[aria-label='Installing Update']")).not.toBeNull();
  });

  it("shows no update row when the check finds nothing or fails", async () => {
    for (const check of [() => Promise.resolve(null), () => Promise.reject(new Error("offline"))]) {
      const container = await renderWith({ check, downloadAndInstall: vi.fn(), restart: vi.fn() });
      expect(container.querySelector(".settings-row--update")).toBeNull();
    }
  });
});
