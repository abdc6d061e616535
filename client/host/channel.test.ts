import { describe, expect, it, vi } from "vitest";
import { createChannelOpener } from "./channel.ts";
import type { HostEvent } from "./index.ts";

describe("openChannel", () => {
  it("listens to channel:<id> and hands over the payloads", async () => {
    const handlers = new Map<string, (e: HostEvent) => void>();
    const unlisten = vi.fn(() => Promise.resolve());
    const open = createChannelOpener(
      (event, handler) => {
        handlers.set(event, handler);
        return Promise.resolve(unlisten);
      },
      () => 0,
    );
    const messages: unknown[] = [];
    const first = await open((m) => messages.push(m));
    const second = await open(() => undefined);
    expect(first.id).not.toBe(second.id);
    handlers.get(`channel:${first.id}`)?.({
      event: `channel:${first.id}`,
      id: 3,
      payload: { event: "Finished" },
    });
    expect(messages).toEqual([{ event: "Finished" }]);
    await first.close();
    expect(unlisten).toHaveBeenCalledOnce();
  });
});
