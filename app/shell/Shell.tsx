// The signed-in frame. When first shown it starts the session's menu load;
// it then shows the operations shell or the administration shell by the app
// mode, and switching swaps them at once.
// The look (theme and font size) lives here so both shells' settings
// overlays share it.

import { useEffect, useRef, useState } from "react";
import { useConfigSelector, useConfigStore } from "../../records/config/ConfigProvider.tsx";
import { WindowLayer } from "../../collab/index.ts";
import { LookupView } from "../../records/lookup/LookupView.tsx";
import { clientStorage, type AppMode, type ClientStorage } from "../../client/storage/index.ts";
import { ToastStrip } from "../../client/toast/ToastStrip.tsx";
import { AdminShell } from "./AdminShell.tsx";
import { createLookSettings } from "./lookSettings.ts";
import { MainBottomBar } from "./MainBottomBar.tsx";
import { MainTopBar } from "./MainTopBar.tsx";

export interface ShellProps {
  appMode: AppMode;
  setAppMode: (mode: AppMode) => void;
  storage?: ClientStorage;
}

function LookupSlot({ storage }: { storage: ClientStorage }) {
  const entity = useConfigSelector((state) => state.lookupDoc.lookup_entity);
  const hasLookup = entity !== undefined && entity !== "";
  return (
    <main className="shell-content" data-testid="lookup-slot">
      {hasLookup && <LookupView storage={storage} />}
    </main>
  );
}

export function Shell({ appMode, setAppMode, storage = clientStorage }: ShellProps) {
  const { initConfig } = useConfigStore();
  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    void initConfig();
  }, [initConfig]);
  const [look] = useState(() => createLookSettings(storage, document.documentElement));

  if (appMode === "admin") {
    return <AdminShell storage={storage} look={look} appMode={appMode} setAppMode={setAppMode} />;
  }
  return (
    <div className="window-shell" data-testid="signed-in" data-mode="operations">
      <MainTopBar storage={storage} look={look} appMode={appMode} setAppMode={setAppMode} />
      <LookupSlot storage={storage} />
      <MainBottomBar />
      <WindowLayer />
      <ToastStrip />
    </div>
  );
}
