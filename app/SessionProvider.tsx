// The signed-in session in the view tree: starts it when the signed-in tree
// mounts, disposes it when the tree goes, and injects its parts into the
// subsystems' contexts, where views take them through narrow hooks
// (useConfigSelector, useWorkSpaceState, useShowToast, useRealtime, …).
// It constructs nothing.

import { useEffect, type ReactNode } from "react";
import { PresenceProvider } from "../collab/presence/Presence.tsx";
import { RealtimeProvider } from "../client/realtime/RealtimeProvider.tsx";
import { ShellBridgeProvider } from "../client/shell-bridge/ShellBridgeProvider.tsx";
import { ToastProvider } from "../client/toast/ToastProvider.tsx";
import { AdminConfigProvider } from "../records/config/AdminConfigProvider.tsx";
import { ConfigProvider } from "../records/config/ConfigProvider.tsx";
import { WorkSpaceProvider } from "../records/placement/WorkSpaceProvider.tsx";
import { DraftStrip } from "../records/workspace/DraftStrip.tsx";
import { SupportProvider } from "../support/index.ts";
import type { Session } from "./session.ts";

export function SessionProvider({ session, children }: { session: Session; children: ReactNode }) {
  useEffect(() => {
    session.start();
    return () => {
      session.dispose();
    };
  }, [session]);
  return (
    <ToastProvider store={session.toasts}>
      <WorkSpaceProvider store={session.placement} registry={session.registry}>
        <ConfigProvider store={session.config}>
          <AdminConfigProvider config={session.admin}>
            <RealtimeProvider channel={session.realtime}>
              <ShellBridgeProvider bridge={session.bridge}>
                <PresenceProvider store={session.presence}>
                  {session.support ? (
                    <SupportProvider store={session.support}>{children}</SupportProvider>
                  ) : (
                    children
                  )}
                  <DraftStrip offers={session.drafts} />
                </PresenceProvider>
              </ShellBridgeProvider>
            </RealtimeProvider>
          </AdminConfigProvider>
        </ConfigProvider>
      </WorkSpaceProvider>
    </ToastProvider>
  );
}
