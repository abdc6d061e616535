// The operations shell's top bar: logo (opens the settings overlay), the
// lookup menu, the super-search slot, a draggable spacer, the support
// buttons' slot and the window controls. The settings overlay belongs here.

import { useState } from "react";
import { useConfigSelector, useConfigStore } from "../../records/config/ConfigProvider.tsx";
import {
  useWorkSpaceActions,
  useWorkSpaceState,
} from "../../records/placement/WorkSpaceProvider.tsx";
import type { AppMode, ClientStorage } from "../../client/storage/index.ts";
import { MenuDropdown } from "../../client/ui/MenuDropdown.tsx";
import { useDragRegion } from "../../client/ui/useDragRegion.ts";
import { menuTitle } from "./bars.ts";
import type { LookSettings } from "./lookSettings.ts";
import { LogoButton } from "./Logo.tsx";
import { UpdatingSettingsOverlay } from "./UpdatingSettingsOverlay.tsx";
import { WindowControls } from "./WindowControls.tsx";

export interface MainTopBarProps {
  storage: ClientStorage;
  look: LookSettings;
  appMode: AppMode;
  setAppMode: (mode: AppMode) => void;
}

export function MainTopBar({ storage, look, appMode, setAppMode }: MainTopBarProps) {
  const drag = useDragRegion();
  const [settingsOpen, setSettingsOpen] = useState(false);
  const { setLookup } = useConfigStore();
  const sections = useConfigSelector((state) => state.menuState.sections);
  const currentEntity = useConfigSelector((state) => state.menuState.currentEntity);
  const lookupEntity = useConfigSelector((state) => state.lookupDoc.lookup_entity);
  const dockCapacity = useWorkSpaceState((state) => state.dockCapacity);
  const { setDockCapacity } = useWorkSpaceActions();

  // The overlay is the bar's sibling, not its child: the bar's stacking
  // layer would otherwise hold it below the bottom bar and the toast strip.
  return (
    <>
      <div className="bar bar--top" {...drag}>
        <div className="bar__group">
          <LogoButton
            onClick={() => {
              setSettingsOpen(true);
            }}
          />
          <MenuDropdown
            label={menuTitle(sections, currentEntity)}
            sections={sections}
            activeId={lookupEntity}
            onChoose={(entity, section) => {
              void setLookup({ lookup_section: section, lookup_entity: entity });
            }}
          />
          {/* The super-search takes its place here. */}
        </div>
        <div className="bar__spacer" />
        {/* The support status buttons take their place here. */}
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
          dockCapacity={dockCapacity}
          setDockCapacity={setDockCapacity}
        />
      )}
    </>
  );
}
