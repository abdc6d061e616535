import { describe, expect, it, vi } from "vitest";
import type { ConnectionStatus } from "../../client/realtime/channel.ts";
import { createConfigStore } from "../../records/config/configStore.ts";
import { CATCH_UP_ERROR, catchUp, followReconnects } from "./catchUp.ts";

function statusSource(first: ConnectionStatus = "connecting") {
  let status = first;
  const listeners = new Set<() => void>();
  return {
    status: () => status,
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    go(next: ConnectionStatus) {
      status = next;
      for (const listener of [...listeners]) listener();
    },
  };
}

describe("followReconnects", () => {
  it.each<[string, ConnectionStatus, ConnectionStatus[], number]>([
    ["the first connection", "connecting", ["connected"], 0],
    [
      "a first connection after refusals",
      "connecting",
      ["reconnecting", "reconnecting", "connected"],
      0,
    ],
    ["a connection lost and back", "connecting", ["connected", "disconnected", "connected"], 1],
    [
      "a connection lost, refused, then back",
      "connecting",
      ["connected", "disconnected", "reconnecting", "connected"],
      1,
    ],
    ["two losses", "connected", ["disconnected", "connected", "reconnecting", "connected"], 2],
  ])("counts %s", (_case, first, steps, reconnects) => {
    const source = statusSource(first);
    const onReconnect = vi.fn();
    const stop = followReconnects(source, onReconnect);
    for (const step of steps) source.go(step);
    expect(onReconnect).toHaveBeenCalledTimes(reconnects);
    stop();
    source.go("disconnected");
    source.go("connected");
    expect(onReconnect).toHaveBeenCalledTimes(reconnects);
  });
});

describe("catchUp", () => {
  function targets(lookupEntity: string | undefined) {
    const postFetch = vi.fn((path: string) =>
      path === "api/userConfig"
        ? Promise.resolve({ linkCount: 4, reminderCount: 2 })
        : Promise.resolve({
            lookupDoc: { lookup_entity: lookupEntity },
            results: { hits: [], hitsPages: 0 },
          }),
    );
    const config = createConfigStore({ postFetch, log: vi.fn() });
    if (lookupEntity !== undefined) {
      void config.setLookup({ lookup_entity: lookupEntity });
    }
    const registry = { catchUp: vi.fn(() => Promise.resolve()) };
    return { postFetch, config, registry };
  }

  it("fetches the open records, the visible lookup and the counters again", async () => {
    const t = targets("order");
    await vi.waitFor(() => {
      expect(t.config.getState().lookupDoc.lookup_entity).toBe("order");
    });
    t.postFetch.mockClear();
    await catchUp(t);
    expect(t.registry.catchUp).toHaveBeenCalledOnce();
    expect(t.postFetch.mock.calls.map(([path]) => path).sort()).toEqual([
      "api/getLookup",
      "api/userConfig",
    ]);
    expect(t.config.getState()).toMatchObject({ linkCount: 4, reminderCount: 2 });
  });

  it("loads no lookup before one was shown, and logs a failed part without stopping the others", async () => {
    const t = targets(undefined);
    const log = vi.fn();
    t.registry.catchUp.mockRejectedValueOnce(new Error("offline again"));
    await catchUp({ ...t, log });
    expect(t.postFetch.mock.calls.map(([path]) => path)).toEqual(["api/userConfig"]);
    expect(t.config.getState().linkCount).toBe(4);
    expect(log).toHaveBeenCalledWith(CATCH_UP_ERROR, expect.any(Error));
  });
});
