import { describe, expect, it, vi } from "vitest";
import { createClientStorage, memoryStore } from "../storage/index.ts";
import { createSignInState } from "./signInState.ts";

function setup(initial: Record<string, string>) {
  const store = memoryStore(initial);
  const reload = vi.fn();
  const state = createSignInState({ storage: createClientStorage(() => store), reload });
  return { store, reload, state };
}

describe("sign-in state", () => {
  it.each([
    [{ systemEnv: "demo", demoAccessToken: "t" }, true],
    [{ systemEnv: "main", demoAccessToken: "t" }, false],
    [{ demoAccessToken: "t" }, false],
    [{ mainAccessToken: "t" }, true],
    [{ mainAccessToken: "" }, false],
  ])("with %j starts authed = %s", (initial, authed) => {
    expect(setup(initial).state.authed()).toBe(authed);
  });

  it("onAuth marks signed in and tells subscribers once", () => {
    const { state } = setup({});
    const listener = vi.fn();
    state.subscribe(listener);
    state.onAuth();
    state.onAuth();
    expect(state.authed()).toBe(true);
    expect(listener).toHaveBeenCalledOnce();
  });

  it("logout without a registered routine removes the current token and reloads", async () => {
    const { state, store, reload } = setup({
      systemEnv: "local",
      localAccessToken: "t",
      localClientApi: "http://127.0.0.1:4100/",
      mainAccessToken: "m",
    });
    await state.logout();
    expect(store.entries()).toEqual({
      systemEnv: "local",
      localClientApi: "http://127.0.0.1:4100/",
      mainAccessToken: "m",
    });
    expect(reload).toHaveBeenCalledOnce();
    expect(state.authed()).toBe(true);
  });

  it("logout runs the latest registered routine instead", async () => {
    const { state, store, reload } = setup({ mainAccessToken: "t" });
    const first = vi.fn();
    const second = vi.fn();
    state.registerLogout(first);
    state.registerLogout(second);
    await state.logout();
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledOnce();
    expect(reload).not.toHaveBeenCalled();
    expect(store.entries().mainAccessToken).toBe("t");
  });
});
