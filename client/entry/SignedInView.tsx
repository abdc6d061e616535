import { useEffect, useRef, useSyncExternalStore } from "react";
import logoDark from "../../assets/logo/logo_box_dark.png";
import logoWhite from "../../assets/logo/logo_box_white.png";
import { useConfig } from "../../records/config/ConfigProvider.tsx";
import { useSignIn } from "../auth/SignInProvider.tsx";
import { useRealtime } from "../realtime/RealtimeProvider.tsx";
import { shellBridge } from "../shell-bridge/index.ts";
import type { ClientStorage } from "../storage/index.ts";
import { ToastStrip } from "../toast/ToastStrip.tsx";
import { useDragRegion } from "../ui/useDragRegion.ts";

/** Follows the document element's `data-theme`, so the logo matches the theme. */
function useDarkTheme(): boolean {
  return useSyncExternalStore(
    (onChange) => {
      const observer = new MutationObserver(onChange);
      observer.observe(document.documentElement, { attributeFilter: ["data-theme"] });
      return () => {
        observer.disconnect();
      };
    },
    () => document.documentElement.getAttribute("data-theme") === "dark",
  );
}

/**
 * The signed-in client until the application shell exists: like the shell,
 * it loads the session configuration when first shown and publishes the
 * session's request function on the shell bridge; it shows the
 * user, the menu of lookups (a click switches lookup), the current lookup's
 * page, the counters and the realtime connection, between draggable bars.
 */
export function SignedInView({ storage }: { storage: ClientStorage }) {
  const { logout } = useSignIn();
  const config = useConfig();
  const { connectionStatus, reconnect } = useRealtime();
  const { initConfig, postFetch } = config;
  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    void initConfig();
  }, [initConfig]);
  // Code outside the view tree (window placement's snapshot openers) reaches
  // the session's request function through the shell bridge.
  useEffect(() => shellBridge.publish({ postFetch }), [postFetch]);
  const drag = useDragRegion();
  const dark = useDarkTheme();
  const env = storage.environment();
  const { menuState, lookupDoc, hitDocs, hitPages, loadingMain, entityMap } = config;
  const entity = lookupDoc.lookup_entity;
  return (
    <div className="window-shell" data-testid="signed-in">
      <div className="bar bar--top" {...drag}>
        <img
          className="bar__logo"
          src={dark ? logoDark : logoWhite}
          alt="Vantle"
          draggable={false}
        />
        <div className="bar__spacer" />
        {env !== "main" && <span className="os-tag os-tag--env">{env}</span>}
      </div>
      <main className="signed-in">
        <div className="os-box signed-in__card">
          <p>
            Signed in to <strong>{env}</strong>
            {config.currentUserId !== null && <> as user {config.currentUserId}</>}
          </p>
          <nav data-testid="menu">
            {menuState.sections.map((section) => (
              <div key={section.menu_section}>
                <strong>{section.menu_section}</strong>{" "}
                {section.menu_section_entities.map((item) => (
                  <button
                    key={item.menu_entity}
                    type="button"
                    className={
                      section.menu_section === menuState.currentSection &&
                      item.menu_entity === menuState.currentEntity
                        ? "os-btn os-bg--blue"
                        : "os-btn"
                    }
                    onClick={() => {
                      void config.setLookup({
                        lookup_section: section.menu_section,
                        lookup_entity: item.menu_entity,
                      });
                    }}
                  >
                    {item.menu_title}
                  </button>
                ))}
              </div>
            ))}
          </nav>
          <p data-testid="lookup">
            {loadingMain
              ? "Loading…"
              : entity
                ? `${entityMap[entity] ?? entity}: ${hitDocs.length} rows, page ${config.currentPageInput} of ${hitPages}`
                : "No lookup"}
          </p>
          <p data-testid="counters">
            Links {config.linkCount ?? "–"} · Reminders {config.reminderCount ?? "–"} · Flags{" "}
            {config.flagCount ?? "–"}
          </p>
          <p data-testid="connection">
            Realtime: {connectionStatus}{" "}
            {connectionStatus !== "connected" && (
              <button type="button" className="os-btn" onClick={reconnect}>
                Reconnect
              </button>
            )}
          </p>
          <button
            type="button"
            className="os-btn"
            data-testid="sign-out"
            onClick={() => {
              void logout();
            }}
          >
            Sign out
          </button>
        </div>
      </main>
      <div className="bar bar--bottom" {...drag} />
      <ToastStrip />
    </div>
  );
}
