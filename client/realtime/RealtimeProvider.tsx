// The realtime channel in the view tree: created once inside the session
// configuration (whose counters, marks and rows it writes), opened when the
// provider mounts and closed when it goes. Views beneath read the connection
// status and may ask for a reconnect.

import {
  createContext,
  useContext,
  useEffect,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { useConfigStore } from "../../records/config/ConfigProvider.tsx";
import { applyWorkspacePatch, applyWorkspacePrepend } from "../../records/workspace/pushed.ts";
import { docPatchListeners } from "../../records/workspace/registry.ts";
import { shellBridge } from "../shell-bridge/index.ts";
import { clientStorage } from "../storage/index.ts";
import {
  browserTimers,
  connectSocketIo,
  documentVisibility,
  raiseWindowEvent,
  windowOnline,
} from "./browserSources.ts";
import { createRealtimeChannel, type ChannelDeps, type ConnectionStatus } from "./channel.ts";
import { pushedEvents } from "../../app/realtime/dispatch.ts";

export interface RealtimeValue {
  connectionStatus: ConnectionStatus;
  reconnect: () => void;
}

const RealtimeContext = createContext<ReturnType<typeof createRealtimeChannel> | null>(null);

export function RealtimeProvider({
  children,
  deps,
}: {
  children: ReactNode;
  /** Replacements of the browser's effect sources (tests). */
  deps?: Partial<ChannelDeps>;
}) {
  const config = useConfigStore();
  const [channel] = useState(() =>
    createRealtimeChannel({
      connect: connectSocketIo,
      storage: clientStorage,
      reload: () => {
        window.location.reload();
      },
      timers: browserTimers,
      visibility: documentVisibility,
      online: windowOnline,
      handlers: (signOut) =>
        pushedEvents(
          {
            config,
            applyWorkspacePatch: (pushed) => applyWorkspacePatch(pushed),
            applyWorkspacePrepend: (pushed) => applyWorkspacePrepend(pushed),
            docPatchListeners,
            shellBridge,
            raise: raiseWindowEvent,
          },
          signOut,
        ),
      ...deps,
    }),
  );
  useEffect(() => {
    channel.open();
    return () => {
      channel.close();
    };
  }, [channel]);
  return <RealtimeContext.Provider value={channel}>{children}</RealtimeContext.Provider>;
}

/** The connection status and the reconnect operation. */
export function useRealtime(): RealtimeValue {
  const channel = useContext(RealtimeContext);
  if (!channel) throw new Error("useRealtime must be used inside RealtimeProvider");
  const connectionStatus = useSyncExternalStore(channel.subscribe, channel.status);
  return { connectionStatus, reconnect: channel.reconnect };
}
