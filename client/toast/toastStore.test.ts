import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createToastStore, type ToastStore } from "./toastStore.ts";

describe("toast store", () => {
  let store: ToastStore;

  beforeEach(() => {
    vi.useFakeTimers();
    store = createToastStore({
      setTimeout,
      clearTimeout: (handle) => {
        clearTimeout(handle as number);
      },
    });
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it("shows a toast after 16 ms, hides it 4000 ms later and clears it 350 ms after that", () => {
    store.show("Saved", "success");
    const toast = { message: "Saved", variant: "success" };
    expect(store.getSnapshot()).toEqual({ toast, visible: false });
    vi.advanceTimersByTime(15);
    expect(store.getSnapshot().visible).toBe(false);
    vi.advanceTimersByTime(1);
    expect(store.getSnapshot()).toEqual({ toast, visible: true });
    vi.advanceTimersByTime(3999);
    expect(store.getSnapshot().visible).toBe(true);
    vi.advanceTimersByTime(1);
    expect(store.getSnapshot()).toEqual({ toast, visible: false });
    vi.advanceTimersByTime(349);
    expect(store.getSnapshot().toast).toEqual(toast);
    vi.advanceTimersByTime(1);
    expect(store.getSnapshot()).toEqual({ toast: null, visible: false });
  });

  it("replaces the current toast at once and restarts the full display time", () => {
    store.show("first");
    vi.advanceTimersByTime(3000);
    store.show("second");
    expect(store.getSnapshot()).toEqual({
      toast: { message: "second", variant: "error" },
      visible: false,
    });
    vi.advanceTimersByTime(16 + 3999);
    expect(store.getSnapshot()).toMatchObject({ toast: { message: "second" }, visible: true });
    vi.advanceTimersByTime(1 + 350);
    expect(store.getSnapshot().toast).toBeNull();
  });

  it.each([
    [new Error("boom"), "Error: boom"],
    [404, "404"],
    [null, "null"],
  ])("turns the message %j into text", (message, text) => {
    store.show(message);
    expect(store.getSnapshot().toast?.message).toBe(text);
  });

  it("notifies subscribers on every change until they unsubscribe", () => {
    const listener = vi.fn();
    const unsubscribe = store.subscribe(listener);
    store.show("x");
    vi.advanceTimersByTime(16);
    expect(listener).toHaveBeenCalledTimes(2);
    unsubscribe();
    vi.runAllTimers();
    expect(listener).toHaveBeenCalledTimes(2);
  });

  it("leaves nothing pending after dispose", () => {
    store.show("x");
    store.dispose();
    expect(vi.getTimerCount()).toBe(0);
  });
});
