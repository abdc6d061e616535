// The full-window settings overlay opened from the logo: look preferences,
// dock columns, support, update and sign-out on the left; the application
// mode on the right. Rows whose props are absent are not shown: the
// administration shell gives neither a dock capacity nor a support state.

import { useState, useSyncExternalStore } from "react";
import { useSignIn } from "../../client/auth/SignInProvider.tsx";
import type { AppMode, ClientStorage, DockCapacity } from "../../client/storage/index.ts";
import { ArrowLeftIcon } from "../../client/ui/icons.tsx";
import { useAppVersion } from "../../client/ui/useAppVersion.ts";
import { useDragRegion } from "../../client/ui/useDragRegion.ts";
import { useEscape } from "../../client/ui/useEscape.ts";
import type { UpdateRow } from "../../client/update/index.ts";
import { choiceLabel, COLUMN_CHOICES, FONT_SIZES, nextChoice } from "./choices.ts";
import type { LookSettings } from "./lookSettings.ts";

/** What the "Get Support" row needs of the support session. */
export interface SupportRowState {
  sharingActive: boolean;
  pending: boolean;
  agentOnline: boolean;
  requestSupport: () => void;
}

/**
 * The update row, given while an update is on offer: "Update Available", or
 * for an install the package manager owns its text and, when the feed has
 * one, a button that saves the system package.
 */
export type UpdateRowState = UpdateRow;

export interface SettingsOverlayProps {
  onClose: () => void;
  look: LookSettings;
  storage: ClientStorage;
  appMode?: AppMode | undefined;
  setAppMode?: ((mode: AppMode) => void) | undefined;
  dockCapacity?: DockCapacity | undefined;
  setDockCapacity?: ((capacity: DockCapacity) => void) | undefined;
  support?: SupportRowState | null | undefined;
  update?: UpdateRowState | null | undefined;
}

export function supportStatus(support: SupportRowState): string {
  if (support.sharingActive) return "active";
  if (support.pending) return "pending";
  return support.agentOnline ? "online" : "offline";
}

function Toggle({ on }: { on: boolean }) {
  return <span className={on ? "os-toggle is-on" : "os-toggle"} aria-hidden />;
}

export function SettingsOverlay({
  onClose,
  look,
  storage,
  appMode,
  setAppMode,
  dockCapacity,
  setDockCapacity,
  support,
  update,
}: SettingsOverlayProps) {
  const { logout } = useSignIn();
  const drag = useDragRegion();
  const { dark, fontSize } = useSyncExternalStore(look.subscribe, look.getSnapshot);
  // Asked each time the overlay opens.
  const version = useAppVersion();
  const [env] = useState(() => storage.environment());

  useEscape(onClose);

  const supportOpen =
    support !== null &&
    support !== undefined &&
    support.agentOnline &&
    !support.pending &&
    !support.sharingActive;

  return (
    <div className="settings" role="dialog" aria-label="Settings" data-testid="settings">
      <div className="settings__drag" {...drag} />
      <div className="settings__columns">
        <div className="settings__column">
          <button type="button" className="settings-row settings-row--back" onClick={onClose}>
            <ArrowLeftIcon /> Back
          </button>
          <div className="settings-row settings-row--info">
            Version: <span className="settings-row__value">{version ?? "—"}</span>
          </div>
          <div className="settings-row settings-row--info">
            Environment: <span className="settings-row__value">{env}</span>
          </div>
          <button
            type="button"
            className="settings-row"
            data-testid="settings-theme"
            onClick={look.toggleTheme}
          >
            Dark Mode <Toggle on={dark} />
          </button>
          <button
            type="button"
            className="settings-row"
            data-testid="settings-font-size"
            onClick={look.cycleFontSize}
          >
            Font Size{" "}
            <span className="settings-row__value">{choiceLabel(FONT_SIZES, fontSize)}</span>
          </button>
          {setDockCapacity && dockCapacity !== undefined && (
            <button
              type="button"
              className="settings-row"
              data-testid="settings-columns"
              onClick={() => {
                setDockCapacity(nextChoice(COLUMN_CHOICES, dockCapacity));
              }}
            >
              Columns{" "}
              <span className="settings-row__value">
                {choiceLabel(COLUMN_CHOICES, dockCapacity)}
              </span>
            </button>
          )}
          {support && (
            <button
              type="button"
              className={support.agentOnline ? "settings-row" : "settings-row is-muted"}
              data-testid="settings-support"
              onClick={() => {
                if (!supportOpen) return;
                support.requestSupport();
                onClose();
              }}
            >
              Get Support <span className="settings-row__value">{supportStatus(support)}</span>
            </button>
          )}
          {update?.kind === "install" && (
            <button
              type="button"
              className="settings-row settings-row--update"
              onClick={() => {
                if (!update.installing) update.install();
              }}
            >
              {update.installing ? "installing..." : "Update Available"}
            </button>
          )}
          {update?.kind === "managed" && (
            <div className="settings-row settings-row--update settings-row--managed">
              <span>{update.text}</span>
              {update.save && (
                <button
                  type="button"
                  className="os-btn os-btn--muted"
                  disabled={update.save.saving}
                  onClick={update.save.run}
                >
                  {update.save.saving ? "Saving…" : "Save package"}
                </button>
              )}
              {update.save?.note && <span className="settings-row__note">{update.save.note}</span>}
            </div>
          )}
          <button
            type="button"
            className="settings-row settings-row--logout"
            data-testid="sign-out"
            onClick={() => {
              void logout();
            }}
          >
            Log Out
          </button>
        </div>
        {setAppMode && (
          <div className="settings__column settings__column--modes">
            {(
              [
                ["operations", "Operations"],
                ["admin", "Administration"],
              ] as const
            ).map(([mode, label]) => (
              <button
                key={mode}
                type="button"
                className="settings-row"
                data-testid={`settings-mode-${mode}`}
                onClick={() => {
                  setAppMode(mode);
                  onClose();
                }}
              >
                {label} <Toggle on={appMode === mode} />
              </button>
            ))}
          </div>
        )}
      </div>
    </div>
  );
}
