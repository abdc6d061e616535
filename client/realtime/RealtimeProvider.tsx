// The realtime channel in the view tree: the provider injects the signed-in
// session's channel (opened and closed by the session, not by the view
// tree); views beneath read the connection status and may ask for a
// reconnect.

import { createContext, useContext, useSyncExternalStore, type ReactNode } from "react";
import type { ConnectionStatus, RealtimeChannel } from "./channel.ts";

export interface RealtimeValue {
  connectionStatus: ConnectionStatus;
  reconnect: () => void;
}

const RealtimeContext = createContext<RealtimeChannel | null>(null);

export function RealtimeProvider({
  children,
  channel,
}: {
  children: ReactNode;
  channel: RealtimeChannel;
}) {
  return <RealtimeContext.Provider value={channel}>{children}</RealtimeContext.Provider>;
}

/** The connection status and the reconnect operation. */
export function useRealtime(): RealtimeValue {
  const channel = useContext(RealtimeContext);
  if (!channel) throw new Error("useRealtime must be used inside RealtimeProvider");
  const connectionStatus = useSyncExternalStore(channel.subscribe, channel.status);
  return { connectionStatus, reconnect: channel.reconnect };
}
