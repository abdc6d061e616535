import { describe, expect, it, vi } from "vitest";
import { APP_ORIGIN, byteArg, UPLOAD_ADDRESS } from "./bytes.ts";

const image = () => new Blob([new Uint8Array([137, 80, 78, 71])]);

describe("byteArg", () => {
  it("uploads the bytes from the app's page and answers the host's handle", async () => {
    let url = "";
    let init: RequestInit = {};
    const fetch = (to: string, request: RequestInit) => {
      url = to;
      init = request;
      return Promise.resolve(new Response("0123abcd", { status: 200 }));
    };
    await expect(byteArg(image(), { origin: APP_ORIGIN, fetch })).resolves.toBe("0123abcd");
    expect(url).toBe(UPLOAD_ADDRESS);
    expect(init.method).toBe("POST");
    // The bytes themselves, never the Blob (the web view cannot read a Blob body).
    expect(init.body).toBeInstanceOf(ArrayBuffer);
    expect([...new Uint8Array(init.body as ArrayBuffer)]).toEqual([137, 80, 78, 71]);
  });

  it("fails with the host's text when it refuses the bytes", async () => {
    const fetch = () => Promise.resolve(new Response("too large", { status: 413 }));
    await expect(byteArg(image(), { origin: APP_ORIGIN, fetch })).rejects.toThrow(
      "the host refused the bytes (413): too large",
    );
  });

  it("answers the bytes as numbers on any other page", async () => {
    const fetch = vi.fn();
    await expect(byteArg(image(), { origin: "http://localhost:1422", fetch })).resolves.toEqual([
      137, 80, 78, 71,
    ]);
    expect(fetch).not.toHaveBeenCalled();
  });
});
