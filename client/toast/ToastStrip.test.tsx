// @vitest-environment happy-dom

import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ToastProvider } from "./ToastProvider.tsx";
import { ToastStrip } from "./ToastStrip.tsx";
import { createToastStore } from "./toastStore.ts";
import { mountRoot } from "../testing/reactRoot.ts";

afterEach(() => {
  vi.useRealTimers();
});

describe("toast strip", () => {
  it("renders the toast with its variant class and fades it in and out", () => {
    vi.useFakeTimers();
    const store = createToastStore();
    const { container, root } = mountRoot();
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
