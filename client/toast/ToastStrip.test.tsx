// @vitest-environment happy-dom

import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ToastProvider } from "./ToastProvider.tsx";
import { ToastStrip } from "./ToastStrip.tsx";
import { createToastStore } from "./toastStore.ts";

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean | undefined;
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

afterEach(() => {
  vi.useRealTimers();
});

describe("toast strip", () => {
  it("renders the toast with its variant class and fades it in and out", () => {
    vi.useFakeTimers();
    const store = createToastStore();
    const container = document.createElement("div");
    const root = createRoot(container);
    act(() => {
      root.render(
        <ToastProvider store={store}>
          <ToastStrip />
        </ToastProvider>,
      );
    });
    const classes = () => container.firstElementChild?.className ?? null;

    expect(classes()).toBeNull();
    act(() => {
      store.show("Saved", "success");
    });
    expect(classes()).toBe("os-toast os-toast--success");
    expect(container.textContent).toBe("Saved");
    act(() => {
      vi.advanceTimersByTime(16);
    });
    expect(classes()).toBe("os-toast os-toast--success os-toast--visible");
    act(() => {
      vi.advanceTimersByTime(4000);
    });
    expect(classes()).toBe("os-toast os-toast--success");
    act(() => {
      vi.advanceTimersByTime(350);
    });
    expect(classes()).toBeNull();
    act(() => {
      root.unmount();
    });
  });
});
