import { describe, expect, it, vi } from "vitest";
import { createHostClient, NO_HOST, type HostEvent, type VantleHostGlobal } from "./index.ts";

function fakeHost(overrides: Partial<VantleHostGlobal> = {}): VantleHostGlobal {
  return {
    invoke: vi.fn(() => Promise.resolve(null)),
    listen: vi.fn(() => Promise.resolve(7)),
    unlisten: vi.fn(() => Promise.resolve()),
    config: { clientApi: { local: "http://127.0.0.1:4100/" } },
    ...overrides,
  };
}

describe("host client", () => {
  describe("without a host", () => {
    const client = createHostClient(() => undefined);

    it("reports no host and empty settings", () => {
      expect(client.hasHost()).toBe(false);
      expect(client.config()).toEqual({});
    });

    it("rejects invoke and listen with the plain text", async () => {
      await expect(client.invoke("plugin:app|version")).rejects.toBe(NO_HOST);
      await expect(client.listen("support:native-status", () => undefined)).rejects.toBe(NO_HOST);
    });
  });

  it("passes the command name and argument object through", async () => {
    const host = fakeHost({ invoke: vi.fn(() => Promise.resolve(new Uint8Array([1, 2]))) });
    const client = createHostClient(() => host);
    const bytes = await client.invoke("read_file_bytes", { path: "/tmp/a.pdf" });
    expect(bytes).toEqual(new Uint8Array([1, 2]));
    expect(host.invoke).toHaveBeenCalledWith("read_file_bytes", { path: "/tmp/a.pdf" });
    await client.invoke("plugin:window|close");
    expect(host.invoke).toHaveBeenLastCalledWith("plugin:window|close", undefined);
  });

  it("keeps the host's error text plain", async () => {
    const text = "No such file or directory (os error 2)";
    // The host rejects with plain strings, not Error objects.
    // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
    const invoke = (): Promise<unknown> => Promise.reject(text);
    const client = createHostClient(() => fakeHost({ invoke }));
    await expect(client.invoke("read_file_bytes", { path: "/missing" })).rejects.toBe(text);
  });

  it("listen hands events to the handler and unsubscribes once", async () => {
    let deliver: ((e: HostEvent) => void) | undefined;
    const host = fakeHost({
      listen: vi.fn((_event: string, handler: (e: HostEvent) => void) => {
        deliver = handler;
        return Promise.resolve(7);
      }),
    });
    const handler = vi.fn();
    const unlisten = await createHostClient(() => host).listen("support:diagnostic", handler);
    deliver?.({ event: "support:diagnostic", id: 7, payload: { text: "x" } });
    expect(handler).toHaveBeenCalledWith({
      event: "support:diagnostic",
      id: 7,
      payload: { text: "x" },
    });
    await unlisten();
    await unlisten();
    expect(host.unlisten).toHaveBeenCalledOnce();
    expect(host.unlisten).toHaveBeenCalledWith("support:diagnostic", 7);
  });
});
