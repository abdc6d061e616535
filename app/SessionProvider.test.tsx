// @vitest-environment happy-dom

import { act, type ReactNode } from "react";
import { type Root } from "react-dom/client";
import { beforeEach, describe, expect, it } from "vitest";
import { useRealtime } from "../client/realtime/RealtimeProvider.tsx";
import { mountRoot } from "../client/testing/reactRoot.ts";
import { useWorkSpaceState } from "../records/placement/WorkSpaceProvider.tsx";
import { windowPointerPresses } from "./browserSources.ts";
import { SessionProvider } from "./SessionProvider.tsx";
import type { Session } from "./session.ts";
import { testSession } from "./testing.ts";

let container: HTMLDivElement;
let root: Root;
beforeEach(() => {
  ({ container, root } = mountRoot());
});

function render(session: Session, children: ReactNode) {
  act(() => {
    root.render(<SessionProvider session={session}>{children}</SessionProvider>);
  });
}

function unmount() {
  act(() => {
    root.unmount();
  });
}

function Status() {
  const { connectionStatus, reconnect } = useRealtime();
  return (
    <button type="button" onClick={reconnect}>
      {connectionStatus}
    </button>
  );
}

function Titles() {
  const floats = useWorkSpaceState((state) => state.floats);
  return <>{floats.map((win) => win.title).join(",")}</>;
}

describe("SessionProvider", () => {
  it("opens the channel on mount, shows its status, and closes it on unmount", () => {
    const { session, sockets, sources } = testSession({
      stored: { mainClientApi: "https://org.example.com/", mainAccessToken: "tok" },
    });
    render(session, <Status />);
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
    expect(session.config.getState().flagCount).toBe(6);

    unmount();
    expect(socket.disconnects).toBe(1);
    expect(sources.listenerCount()).toBe(0);
  });

  it("publishes window placement's openers on the session's bridge while it exists", () => {
    const { session } = testSession();
    const { bridge, placement } = session;
    render(session, <Titles />);
    act(() => {
      bridge.openBox?.("asset", 1, { extra: { document_title: "Pump" } });
      bridge.openReport?.("invoice", 1, "Invoice");
    });
    expect(container.textContent).toBe("Pump,Invoice");
    act(() => {
      bridge.minimizeWindow?.("1");
    });
    expect(placement.getSnapshot().floats[0]?.minimized).toBe(true);

    unmount();
    expect(bridge.openBox).toBeUndefined();
    expect(bridge.minimizeWindow).toBeUndefined();
  });

  it("publishes the session's request function while it exists", () => {
    const { session } = testSession();
    render(session, null);
    expect(session.bridge.postFetch).toBe(session.config.postFetch);
    unmount();
    expect(session.bridge.postFetch).toBeUndefined();
  });

  it("takes the last pointer press as the spawn point", () => {
    const { session } = testSession({ pointer: windowPointerPresses });
    render(session, null);
    act(() => {
      window.dispatchEvent(new PointerEvent("pointerdown", { clientX: 33, clientY: 44 }));
    });
    expect(session.placement.actions.getSpawnPoint()).toEqual({ x: 33, y: 44 });
  });
});
