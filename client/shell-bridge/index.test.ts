import { describe, expect, it, vi } from "vitest";
import { createShellBridge } from "./index.ts";

describe("shell bridge", () => {
  it("offers published entries until they are withdrawn", () => {
    const bridge = createShellBridge();
    const minimizeWindow = vi.fn();
    const withdraw = bridge.publish({ minimizeWindow });
    bridge.minimizeWindow?.("doc-1");
    expect(minimizeWindow).toHaveBeenCalledWith("doc-1");
    withdraw();
    expect(bridge.minimizeWindow).toBeUndefined();
  });

  it("keeps an entry that a later publisher replaced when the first one withdraws", () => {
    const bridge = createShellBridge();
    const first = vi.fn();
    const second = vi.fn();
    const withdrawFirst = bridge.publish({ openBox: first });
    bridge.publish({ openBox: second });
    withdrawFirst();
    expect(bridge.openBox).toBe(second);
  });
});
