// The session's shell bridge in the view tree: the provider injects it;
// views that run the bridge's operations (the top-bar search opens hits with
// its openBox) take it through useShellBridge and read an entry when they
// call it, since entries come and go as the session starts and stops.

import { createContext, useContext, type ReactNode } from "react";
import type { ShellBridge } from "./index.ts";

const BridgeContext = createContext<ShellBridge | null>(null);

export function ShellBridgeProvider({
  bridge,
  children,
}: {
  bridge: ShellBridge;
  children: ReactNode;
}) {
  return <BridgeContext.Provider value={bridge}>{children}</BridgeContext.Provider>;
}

export function useShellBridge(): ShellBridge {
  const bridge = useContext(BridgeContext);
  if (!bridge) throw new Error("useShellBridge must be inside <ShellBridgeProvider>");
  return bridge;
}
