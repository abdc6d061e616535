// @vitest-environment happy-dom

import { act } from "react";
import { type Root } from "react-dom/client";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { ConfigProvider } from "../../records/config/ConfigProvider.tsx";
import { createConfigStore } from "../../records/config/configStore.ts";
import { createWorkspaceRegistry, WorkspaceRegistryProvider } from "../../records/index.ts";
import { SignInProvider } from "../auth/SignInProvider.tsx";
import { createSignInState } from "../auth/signInState.ts";
import { createClientStorage, memoryStore } from "../storage/index.ts";
import { ToastProvider } from "../toast/ToastProvider.tsx";
import { RealtimeProvider, useRealtime } from "./RealtimeProvider.tsx";
import { FakeSocket, manualTimers, switchableSources } from "./testing.ts";
import { mountRoot } from "../testing/reactRoot.ts";

let container: HTMLDivElement;
let root: Root;
beforeEach(() => {
  ({ container, root } = mountRoot());
});

function Status() {
  const { connectionStatus, reconnect } = useRealtime();
  return (
    <button type="button" onClick={reconnect}>
      {connectionStatus}
    </button>
  );
}

describe("RealtimeProvider", () => {
  it("useRealtime outside the provider stops with an error", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() => {
      act(() => {
        root.render(<Status />);
      });
    }).toThrow("useRealtime must be used inside RealtimeProvider");
  });

  it("opens the channel on mount, shows its status, and closes it on unmount", () => {
    const storage = createClientStorage(() =>
      memoryStore({ mainClientApi: "https://org.example.com/", mainAccessToken: "tok" }),
    );
    const sockets: FakeSocket[] = [];
    const config = createConfigStore({ postFetch: vi.fn() });
    const sources = switchableSources();
    act(() => {
      root.render(
        <SignInProvider state={createSignInState({ storage, reload: vi.fn() })}>
          <WorkspaceRegistryProvider registry={createWorkspaceRegistry()}>
            <ToastProvider>
              <ConfigProvider surface="vantle" store={config}>
                <RealtimeProvider
                  deps={{
                    storage,
                    timers: manualTimers().timers,
                    visibility: sources.visibility,
                    online: sources.online,
                    connect: (url, options) => {
                      const socket = new FakeSocket(url, options);
                      sockets.push(socket);
                      return socket;
                    },
                  }}
                >
                  <Status />
                </RealtimeProvider>
              </ConfigProvider>
            </ToastProvider>
          </WorkspaceRegistryProvider>
        </SignInProvider>,
      );
    });
    expect(container.textContent).toBe("connecting");
    const socket = sockets[0];
    if (!socket) throw new Error("no connection was opened");
    act(() => {
      socket.serverConnects();
    });
    expect(container.textContent).toBe("connected");
    // Pushed counters reach the session configuration of the tree.
    act(() => {
      socket.fire("emitAllUpdate", { updateName: "flagCount", updateDoc: 6 });
    });
    expect(config.getState().flagCount).toBe(6);

    act(() => {
      root.unmount();
    });
    expect(socket.disconnects).toBe(1);
    expect(sources.listenerCount()).toBe(0);
  });
});
