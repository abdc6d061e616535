// The operations shell's top bar: logo (opens the settings overlay), the
// lookup menu, the super-search, a draggable spacer, the support buttons'
// slot and the window controls. The settings overlay belongs here, and so do
// the shell's keys: Ctrl+K (or "/" outside text fields) focuses the search,
// and the commands that have a key combination run by it.

import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useSignIn } from "../../client/auth/SignInProvider.tsx";
import { useShellBridge } from "../../client/shell-bridge/ShellBridgeProvider.tsx";
import { useConfigSelector, useConfigStore } from "../../records/config/ConfigProvider.tsx";
import {
  readSearchHits,
  SuperSearch,
  type SearchFocus,
  type SearchHit,
} from "../../records/index.ts";
import { useNewRecord } from "../../records/lookup/LookupView.tsx";
import {
  useWorkSpaceActions,
  useWorkSpaceState,
} from "../../records/placement/WorkSpaceProvider.tsx";
import type { AppMode, ClientStorage } from "../../client/storage/index.ts";
import { MenuDropdown } from "../../client/ui/MenuDropdown.tsx";
import { useDragRegion } from "../../client/ui/useDragRegion.ts";
import { menuTitle } from "./bars.ts";
import { COLUMN_CHOICES, nextChoice } from "./choices.ts";
import {
  buildCommands,
  commandForKey,
  filterCommands,
  isSearchKey,
  type CommandActions,
} from "./commands.ts";
import type { LookSettings } from "./lookSettings.ts";
import { LogoButton } from "./Logo.tsx";
import { UpdatingSettingsOverlay } from "./UpdatingSettingsOverlay.tsx";
import { WindowControls } from "./WindowControls.tsx";
import {
  PointerMarkers,
  SupportButtons,
  useOptionalSupport,
  useOptionalSupportStore,
} from "../../support/index.ts";

export interface MainTopBarProps {
  storage: ClientStorage;
  look: LookSettings;
  appMode: AppMode;
  setAppMode: (mode: AppMode) => void;
}

export function MainTopBar({ storage, look, appMode, setAppMode }: MainTopBarProps) {
  const drag = useDragRegion();
  const [settingsOpen, setSettingsOpen] = useState(false);
  const supportStore = useOptionalSupportStore();
  const support = useOptionalSupport();
  const { setLookup, postFetch } = useConfigStore();
  const sections = useConfigSelector((state) => state.menuState.sections);
  const currentEntity = useConfigSelector((state) => state.menuState.currentEntity);
  const lookupEntity = useConfigSelector((state) => state.lookupDoc.lookup_entity);
  const dockCapacity = useWorkSpaceState((state) => state.dockCapacity);
  const { setDockCapacity } = useWorkSpaceActions();
  const entityMap = useConfigSelector((state) => state.entityMap);
  const bridge = useShellBridge();
  const { logout } = useSignIn();
  const newRecord = useNewRecord();
  const searchFocus = useRef<SearchFocus>(null);

  const search = useCallback(
    async (query: string) => readSearchHits(await postFetch("api/searchMaster", { q: query })),
    [postFetch],
  );
  const openHit = useCallback(
    (hit: SearchHit) => {
      bridge.openBox?.(hit.entity, hit.id, { extra: hit.raw });
    },
    [bridge],
  );

  const actions = useMemo<CommandActions>(
    () => ({
      openLookup: (section, entity) => {
        void setLookup({ lookup_section: section, lookup_entity: entity });
      },
      newRecord: (entity) => {
        newRecord(undefined, entity);
      },
      toggleTheme: look.toggleTheme,
      cycleFontSize: look.cycleFontSize,
      cycleDockCapacity: () => {
        setDockCapacity(nextChoice(COLUMN_CHOICES, dockCapacity));
      },
      openSettings: () => {
        setSettingsOpen(true);
      },
      signOut: () => {
        void logout();
      },
    }),
    [setLookup, newRecord, look, setDockCapacity, dockCapacity, logout],
  );
  const commands = useMemo(
    () => buildCommands(sections, entityMap, actions),
    [sections, entityMap, actions],
  );
  const listCommands = useCallback((text: string) => filterCommands(commands, text), [commands]);

  // Keys anywhere in the main shell (the capture phase, so a view that keeps
  // its keys to itself does not swallow them); not while settings cover it.
  useEffect(() => {
    if (settingsOpen) return;
    const onKey = (event: KeyboardEvent) => {
      const target = event.target instanceof HTMLElement ? event.target : null;
      const press = {
        key: event.key,
        ctrlKey: event.ctrlKey,
        metaKey: event.metaKey,
        altKey: event.altKey,
        target:
          target === null
            ? null
            : {
                tagName: target.tagName,
                type: target instanceof HTMLInputElement ? target.type : undefined,
                isContentEditable: target.isContentEditable,
              },
      };
      if (isSearchKey(press)) {
        event.preventDefault();
        searchFocus.current?.focus();
        return;
      }
      const command = commandForKey(commands, press);
      if (command) {
        event.preventDefault();
        command.run();
      }
    };
    window.addEventListener("keydown", onKey, true);
    return () => {
      window.removeEventListener("keydown", onKey, true);
    };
  }, [settingsOpen, commands]);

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
          <SuperSearch
            search={search}
            openHit={openHit}
            entityMap={entityMap}
            listCommands={listCommands}
            focusRef={searchFocus}
          />
        </div>
        <div className="bar__spacer" />
        {supportStore && <SupportButtons store={supportStore} />}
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
          support={support}
        />
      )}
      {supportStore && <PointerMarkers store={supportStore} />}
    </>
  );
}
