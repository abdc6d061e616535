import { describe, expect, it, vi } from "vitest";
import { createClientStorage, memoryStore } from "../storage/index.ts";
import { fakeFetch, json, type Answer } from "../testing/fakeFetch.ts";
import { makeServerLogout } from "./serverLogout.ts";

describe("makeServerLogout", () => {
  it.each<[string, Answer]>([
    ["confirmed", json(200, { ok: true })],
    ["refused", json(401, { error: "Unknown token" })],
    ["unreachable", new TypeError("Load failed")],
  ])("when the server is %s, removes the token and reloads", async (_case, answer) => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const store = memoryStore({
      systemEnv: "demo",
      demoClientApi: "https://org.example.com/",
      demoAccessToken: "tok",
    });
    const { fetch, calls } = fakeFetch(answer);
    const reload = vi.fn();
    const logout = makeServerLogout({
      storage: createClientStorage(() => store),
      surface: "vantle",
      reload,
      fetch,
    });
    await logout();
    expect(calls[0]).toMatchObject({
      url: "https://org.example.com/api/logout",
      headers: { Authorization: "Bearer tok", "X-Request-OS": "vantle" },
    });
    expect(store.entries()).toEqual({
      systemEnv: "demo",
      demoClientApi: "https://org.example.com/",
    });
    expect(reload).toHaveBeenCalledOnce();
  });
});
