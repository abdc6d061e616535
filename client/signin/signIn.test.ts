import { beforeEach, describe, expect, it, vi } from "vitest";
import { createClientStorage, memoryStore } from "../storage/index.ts";
import { fakeFetch, json, type Answer } from "../testing/fakeFetch.ts";
import { AUTH_ERROR, signIn } from "./signIn.ts";

function setup(answer: Answer, initial: Record<string, string> = {}) {
  const store = memoryStore({ demoClientApi: "https://org.example.com/", ...initial });
  const storage = createClientStorage(() => store);
  const { fetch, calls } = fakeFetch(answer);
  const run = () =>
    signIn(
      { env: "demo", email: "ada@example.com", password: "pw 1", surface: "vantle" },
      { storage, fetch },
    );
  return { store, run, calls };
}

describe("signIn", () => {
  beforeEach(() => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
  });

  it("posts api/auth with the typed fields and no Authorization header", async () => {
    const { run, calls } = setup(json(200, { accessToken: "tok" }));
    await run();
    expect(calls).toEqual([
      {
        url: "https://org.example.com/api/auth",
        method: "POST",
        headers: { "Content-Type": "application/json", "X-Request-OS": "vantle" },
        body: JSON.stringify({ email: "ada@example.com", password: "pw 1" }),
      },
    ]);
  });

  it("stores the token under the environment's key, not main's", async () => {
    const { run, store } = setup(json(200, { accessToken: "tok" }));
    expect(await run()).toEqual({ ok: true });
    expect(store.entries().demoAccessToken).toBe("tok");
    expect(store.entries().mainAccessToken).toBeUndefined();
  });

  it.each<[string, Answer, string]>([
    ["a refusal with an error text", json(401, { error: "Wrong password" }), "Wrong password"],
    [
      "a success status with an error text",
      json(200, { error: "Account disabled" }),
      "Account disabled",
    ],
    ["a refusal without error", json(401, {}, "Unauthorized"), "Unauthorized"],
    ["a refusal with an empty error", json(403, { error: "" }, "Forbidden"), "Forbidden"],
    ["a refusal without a reason phrase", json(429, {}), "Too Many Requests"],
    ["a refusal with an empty body", { status: 500, body: "" }, AUTH_ERROR],
    ["a refusal with an HTML body", { status: 502, body: "<html>Bad gateway</html>" }, AUTH_ERROR],
    ["a non-JSON success", { status: 200, body: "OK" }, AUTH_ERROR],
    ["a JSON answer that is not an object", json(200, ["tok"]), AUTH_ERROR],
    ["a success without a token", json(200, {}), AUTH_ERROR],
    [
      "a network failure",
      new TypeError("Load failed"),
      "Cannot reach the server at https://org.example.com",
    ],
  ])("shows %s as %j and stores no token", async (_case, answer, message) => {
    const { run, store } = setup(answer);
    expect(await run()).toEqual({ ok: false, message });
    expect(store.entries().demoAccessToken).toBeUndefined();
  });

  it("shows Auth Error without sending when the environment has no server address", async () => {
    const store = memoryStore();
    const { fetch, calls } = fakeFetch();
    const outcome = await signIn(
      { env: "local", email: "a", password: "b", surface: "vantle" },
      { storage: createClientStorage(() => store), fetch },
    );
    expect(outcome).toEqual({ ok: false, message: AUTH_ERROR });
    expect(calls).toHaveLength(0);
  });
});
