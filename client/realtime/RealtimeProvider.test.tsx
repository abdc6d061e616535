// @vitest-environment happy-dom

import { act } from "react";
import { type Root } from "react-dom/client";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { useRealtime } from "./RealtimeProvider.tsx";
import { mountRoot } from "../testing/reactRoot.ts";

let root: Root;
beforeEach(() => {
  ({ root } = mountRoot());
});

function Status() {
  const { connectionStatus, reconnect } = useRealtime();
  return (
    <button type="button" onClick={reconnect}>
      {connectionStatus}
    </button>
  );
}

describe("RealtimeProvider", () => {
  it("useRealtime outside the provider stops with an error", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() => {
      act(() => {
        root.render(<Status />);
      });
    }).toThrow("useRealtime must be used inside RealtimeProvider");
  });
});
