// @vitest-environment happy-dom

import { act, type ReactNode } from "react";
import { type Root } from "react-dom/client";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { SignInProvider } from "../../client/auth/SignInProvider.tsx";
import { createSignInState, type SignInState } from "../../client/auth/signInState.ts";
import { createClientStorage, memoryStore } from "../../client/storage/index.ts";
import { fakeFetch, json } from "../../client/testing/fakeFetch.ts";
import { ToastProvider } from "../../client/toast/ToastProvider.tsx";
import { AdminConfigProvider, useAdminConfig } from "./AdminConfigProvider.tsx";
import { ConfigProvider, useConfig, useConfigSelector } from "./ConfigProvider.tsx";
import { createConfigStore } from "./configStore.ts";
import { mountRoot } from "../../client/testing/reactRoot.ts";

let container: HTMLDivElement;
let root: Root;
beforeEach(() => {
  ({ container, root } = mountRoot());
});

function signedIn() {
  const backend = memoryStore({
    systemEnv: "demo",
    demoClientApi: "https://org.example.com/",
    demoAccessToken: "tok",
  });
  const storage = createClientStorage(() => backend);
  const signIn: SignInState = createSignInState({ storage, reload: vi.fn() });
  return { backend, storage, signIn };
}

function render(node: ReactNode, signIn: SignInState) {
  act(() => {
    root.render(
      <SignInProvider state={signIn}>
        <ToastProvider>{node}</ToastProvider>
      </SignInProvider>,
    );
  });
}

describe("the configuration accessors", () => {
  it.each([
    ["useConfig", () => useConfig()],
    ["useConfigSelector", () => useConfigSelector((state) => state.hitPages)],
    ["useAdminConfig", () => useAdminConfig()],
  ])("%s outside its provider stops with the documented error", (_name, use) => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    function Reader() {
      use();
      return null;
    }
    expect(() => {
      render(<Reader />, signedIn().signIn);
    }).toThrow("useConfig must be used inside ConfigProvider");
  });
});

describe("ConfigProvider", () => {
  it("registers the sign-out routine: the server is told, the token removed, the page reloaded", async () => {
    const { backend, storage, signIn } = signedIn();
    const { fetch, calls } = fakeFetch(json(500, { error: "down" }));
    vi.stubGlobal("fetch", fetch);
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const reload = vi.fn();
    render(
      <ConfigProvider surface="vantle" storage={storage} reload={reload}>
        {null}
      </ConfigProvider>,
      signIn,
    );
    await act(() => signIn.logout());
    expect(calls.map((call) => [call.url, call.headers["X-Request-OS"]])).toEqual([
      ["https://org.example.com/api/logout", "vantle"],
    ]);
    expect(backend.entries()).not.toHaveProperty("demoAccessToken");
    expect(reload).toHaveBeenCalledOnce();
    vi.unstubAllGlobals();
  });

  it("re-renders a slice reader only when its slice changes", () => {
    const { signIn } = signedIn();
    const store = createConfigStore({ postFetch: vi.fn() });
    const renders = vi.fn();
    function Counter() {
      const count = useConfigSelector((state) => state.linkCount);
      renders(count);
      return <span>{count}</span>;
    }
    render(
      <ConfigProvider surface="vantle" store={store}>
        <Counter />
      </ConfigProvider>,
      signIn,
    );
    act(() => {
      store.setFlagCount(3);
      store.setLinkCount(2);
    });
    expect(renders.mock.calls).toEqual([[null], [2]]);
    expect(container.textContent).toBe("2");
  });
});

describe("AdminConfigProvider", () => {
  it("posts with the administration surface", async () => {
    const { storage, signIn } = signedIn();
    const { fetch, calls } = fakeFetch(json(200, { ok: true }));
    vi.stubGlobal("fetch", fetch);
    let post: ((path: string) => Promise<unknown>) | undefined;
    function Grab() {
      post = useAdminConfig().postFetch;
      return null;
    }
    render(
      <AdminConfigProvider storage={storage}>
        <Grab />
      </AdminConfigProvider>,
      signIn,
    );
    expect(await post?.("api/systemStats")).toEqual({ ok: true });
    expect(calls[0]?.headers).toMatchObject({
      "X-Request-OS": "mesra",
      Authorization: "Bearer tok",
    });
    vi.unstubAllGlobals();
  });
});
