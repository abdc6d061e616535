// The administration shell: a top bar with the fixed menu of administration
// views, the current view between the bars and an empty bottom bar. Its
// configuration (the administration request surface) is the session's. The
// route is read from storage each time the shell is shown and stored on
// every navigation.

import { lazy, Suspense, useState } from "react";
import type { AppMode, ClientStorage } from "../../client/storage/index.ts";
import { ToastStrip } from "../../client/toast/ToastStrip.tsx";
import { MenuDropdown } from "../../client/ui/MenuDropdown.tsx";
import { useDragRegion } from "../../client/ui/useDragRegion.ts";
import { useAdminConfig } from "../../records/config/AdminConfigProvider.tsx";
import { ADMIN_MENU, adminRouteTitle, readAdminRoute, storeAdminRoute } from "./adminRoute.ts";
import type { LookSettings } from "./lookSettings.ts";
import { LogoButton } from "./Logo.tsx";
import { UpdatingSettingsOverlay } from "./UpdatingSettingsOverlay.tsx";
import { WindowControls } from "./WindowControls.tsx";

export interface AdminShellProps {
  storage: ClientStorage;
  look: LookSettings;
  appMode: AppMode;
  setAppMode: (mode: AppMode) => void;
}

// The dashboard and its charts load the first time it shows.
const SystemDashboard = lazy(() =>
  import("../../client/admin/SystemDashboard.tsx").then((module) => ({
    default: module.SystemDashboard,
  })),
);

function SystemView({ storage }: { storage: ClientStorage }) {
  const { postFetch } = useAdminConfig();
  return (
    <main className="shell-content" data-testid="admin-view">
      <Suspense fallback={null}>
        <SystemDashboard postFetch={postFetch} storage={storage} />
      </Suspense>
    </main>
  );
}

// The modeling view, with its tree and uploads, loads the first time it shows.
const ModelingView = lazy(() =>
  import("../../intake/index.ts").then((module) => ({ default: module.ModelingView })),
);

function ModelingRoute({ storage }: { storage: ClientStorage }) {
  const { postFetch } = useAdminConfig();
  return (
    <main className="shell-content" data-testid="admin-view">
      <Suspense fallback={null}>
        <ModelingView postFetch={postFetch} storage={storage} />
      </Suspense>
    </main>
  );
}

export function AdminShell({ storage, look, appMode, setAppMode }: AdminShellProps) {
  const drag = useDragRegion();
  const [route, setRoute] = useState(() => readAdminRoute(storage));
  const [settingsOpen, setSettingsOpen] = useState(false);

  return (
    <div className="window-shell" data-testid="signed-in" data-mode="admin">
      <div className="bar bar--top" {...drag}>
        <div className="bar__group">
          <LogoButton
            onClick={() => {
              setSettingsOpen(true);
            }}
          />
          <MenuDropdown
            label={adminRouteTitle(route)}
            sections={ADMIN_MENU}
            activeId={route}
            onChoose={(next) => {
              setRoute(next);
              storeAdminRoute(storage, next);
            }}
          />
        </div>
        <div className="bar__spacer" />
        <WindowControls storage={storage} />
      </div>
      {settingsOpen && (
        <UpdatingSettingsOverlay
          onClose={() => {
            setSettingsOpen(false);
          }}
          look={look}
          storage={storage}
          appMode={appMode}
          setAppMode={setAppMode}
        />
      )}
      {route === "modeling" ? (
        <ModelingRoute storage={storage} />
      ) : (
        <SystemView storage={storage} />
      )}
      <div className="bar bar--bottom" {...drag} />
      <ToastStrip />
    </div>
  );
}
