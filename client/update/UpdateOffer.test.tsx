// @vitest-environment happy-dom

import { act } from "react";
import { type Root } from "react-dom/client";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { UpdateButton, UpdateProgressOverlay } from "./UpdateProgressOverlay.tsx";
import type { DownloadEvent, UpdateHost, UpdateObject } from "./updateFlow.ts";
import { useUpdateOffer } from "./useUpdateOffer.ts";
import { mountRoot } from "../testing/reactRoot.ts";

const UPDATE: UpdateObject = {
  rid: 4,
  currentVersion: "0.1.30",
  version: "0.1.31",
  date: null,
  body: "",
  rawJson: {},
};

function Offer({ host }: { host: UpdateHost }) {
  const offer = useUpdateOffer(host);
  return (
    <>
      <UpdateButton offer={offer} />
      <UpdateProgressOverlay offer={offer} />
    </>
  );
}

let container: HTMLDivElement;
let root: Root;
beforeEach(() => {
  ({ container, root } = mountRoot());
});

async function render(host: UpdateHost) {
  await act(async () => {
    root.render(<Offer host={host} />);
    await Promise.resolve();
  });
}

const text = (selector: string) => container.querySelector(selector)?.textContent ?? null;

describe("update offer", () => {
  it("shows no button when the check finds nothing", async () => {
    await render({
      check: () => Promise.resolve(null),
      downloadAndInstall: vi.fn(),
      restart: vi.fn(),
    });
    expect(text("[data-testid=update-button]")).toBeNull();
  });

  it("installs from the button with the overlay's bar, then restarts", async () => {
    let progress: ((e: DownloadEvent) => void) | undefined;
    let finish: (() => void) | undefined;
    const host: UpdateHost = {
      check: () => Promise.resolve(UPDATE),
      downloadAndInstall: (_u, onEvent) => {
        progress = onEvent;
        return new Promise<void>((done) => (finish = done));
      },
      restart: vi.fn(() => Promise.resolve()),
    };
    await render(host);
    expect(text("[data-testid=update-button]")).toBe("update available");
    act(() => {
      (container.querySelector("[data-testid=update-button]") as HTMLButtonElement).click();
    });
    expect(text(".upd-title")).toBe("Installing Update");
    expect(text("[data-testid=update-progress]")).toBe("[--------------------] 0%");
    const button = container.querySelector("[data-testid=update-button]") as HTMLButtonElement;
    expect(button.textContent).toBe("installing...");
    expect(button.disabled).toBe(true);
    act(() => {
      progress?.({ event: "Started", data: { contentLength: 2000 } });
      progress?.({ event: "Progress", data: { chunkLength: 1000 } });
    });
    expect(text("[data-testid=update-progress]")).toBe("[██████████----------] 50%");
    vi.useFakeTimers();
    try {
      await act(async () => {
        finish?.();
        await Promise.resolve();
      });
      // The restart is announced for a second first.
      expect(text("[data-testid=update-progress]")).toBe("Restarting to finish the update…");
      expect(text(".upd-title")).toBe("Installing Update");
      await act(async () => {
        await vi.advanceTimersByTimeAsync(999);
      });
      expect(host.restart).not.toHaveBeenCalled();
      await act(async () => {
        await vi.advanceTimersByTimeAsync(1);
      });
    } finally {
      vi.useRealTimers();
    }
    expect(host.restart).toHaveBeenCalledOnce();
  });

  it("shows a failed install and closes the overlay on request", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const host: UpdateHost = {
      check: () => Promise.resolve(UPDATE),
      downloadAndInstall: () =>
        // The host rejects with plain strings.
        // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
        Promise.reject("The update was not installed: the download ended early"),
      restart: vi.fn(),
    };
    await render(host);
    await act(async () => {
      (container.querySelector("[data-testid=update-button]") as HTMLButtonElement).click();
      await Promise.resolve();
    });
    expect(text("[data-testid=update-progress]")).toBe(
      "✗  The update was not installed: the download ended early",
    );
    act(() => {
      (container.querySelector(".upd-close") as HTMLButtonElement).click();
    });
    expect(text(".upd-title")).toBeNull();
    expect(text("[data-testid=update-button]")).toBe("update available");
    expect(host.restart).not.toHaveBeenCalled();
  });
});
