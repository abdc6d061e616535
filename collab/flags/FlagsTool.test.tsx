// @vitest-environment happy-dom

import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { mountRoot } from "../../client/testing/reactRoot.ts";
import { testToolContext } from "../windows/testing.ts";
import { DOC_PATCH_EVENT, FlagsTool } from "./FlagsTool.tsx";

const FLAG = { _id: "f1", flag_message: "Late", flag_muted_at: null };

async function renderTool(answer: unknown) {
  const events = new EventTarget();
  const postFetch = vi.fn(() => Promise.resolve(answer));
  const { container, root } = mountRoot();
  await act(async () => {
    root.render(<FlagsTool context={testToolContext({ postFetch })} events={events} />);
    await Promise.resolve();
  });
  const mute = () => container.querySelector<HTMLButtonElement>("[data-flag-mute]");
  const push = (docId: string, patch: unknown) => {
    act(() => {
      events.dispatchEvent(new CustomEvent(DOC_PATCH_EVENT, { detail: { docId, patch } }));
    });
  };
  return { container, postFetch, mute, push };
}

describe("FlagsTool", () => {
  it("shows No flags for a record without any", async () => {
    const { container } = await renderTool({ flags: [] });
    expect(container.textContent).toBe("No flags");
  });

  it("turns a flag to muted only when the record's patch comes", async () => {
    const { container, mute, push, postFetch } = await renderTool({ flags: [FLAG] });
    expect(container.textContent).toContain("Late");
    expect(mute()?.textContent).toBe("mute");
    act(() => {
      mute()?.click();
    });
    expect(postFetch).toHaveBeenCalledWith("api/flagToggleMute", expect.anything());
    expect(mute()?.textContent).toBe("mute");
    push("o2", { flag_docs: [{ ...FLAG, flag_muted_at: "2026-01-02" }] });
    expect(mute()?.textContent).toBe("mute");
    push("o1", { flag_docs: [{ ...FLAG, flag_muted_at: "2026-01-02" }] });
    expect(mute()?.textContent).toBe("muted");
    expect(mute()?.getAttribute("aria-label")).toBe("Unmute");
  });
});
