// @vitest-environment happy-dom

import { act, type ReactNode } from "react";
import { type Root } from "react-dom/client";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { createClientStorage, memoryStore } from "../../client/storage/index.ts";
import { fakeFetch, json } from "../../client/testing/fakeFetch.ts";
import { createAdminConfig } from "./adminConfig.ts";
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
  return createClientStorage(() =>
    memoryStore({
      systemEnv: "demo",
      demoClientApi: "https://org.example.com/",
      demoAccessToken: "tok",
    }),
  );
}

function render(node: ReactNode) {
  act(() => {
    root.render(node);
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
      render(<Reader />);
    }).toThrow("useConfig must be used inside ConfigProvider");
  });
});

describe("ConfigProvider", () => {
  it("re-renders a slice reader only when its slice changes", () => {
    const store = createConfigStore({ postFetch: vi.fn() });
    const renders = vi.fn();
    function Counter() {
      const count = useConfigSelector((state) => state.linkCount);
      renders(count);
      return <span>{count}</span>;
    }
    render(
      <ConfigProvider store={store}>
        <Counter />
      </ConfigProvider>,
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
    const storage = signedIn();
    const { fetch, calls } = fakeFetch(json(200, { ok: true }));
    vi.stubGlobal("fetch", fetch);
    let post: ((path: string) => Promise<unknown>) | undefined;
    function Grab() {
      post = useAdminConfig().postFetch;
      return null;
    }
    render(
      <AdminConfigProvider config={createAdminConfig({ showToast: vi.fn(), storage })}>
        <Grab />
      </AdminConfigProvider>,
    );
    expect(await post?.("api/systemStats")).toEqual({ ok: true });
    expect(calls[0]?.headers).toMatchObject({
      "X-Request-OS": "mesra",
      Authorization: "Bearer tok",
    });
    vi.unstubAllGlobals();
  });
});
