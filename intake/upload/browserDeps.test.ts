import { describe, expect, it, vi } from "vitest";
import { sha256Hex } from "./browserDeps.ts";

describe("sha256Hex", () => {
  it("answers the hex digest and lets go of the bytes it read", async () => {
    const buffer = new TextEncoder().encode("abc").buffer;
    // Node 20 has no ArrayBuffer transfer; the web view has. Stand in for it.
    const transfer = vi.fn(() => new ArrayBuffer(0));
    Object.assign(buffer, { transfer });
    const bytes = { arrayBuffer: () => Promise.resolve(buffer) } as unknown as Blob;
    expect(await sha256Hex(bytes)).toBe(
      "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
    );
    expect(transfer).toHaveBeenCalledWith(0);
  });
});
