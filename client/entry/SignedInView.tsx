import { useEffect, useSyncExternalStore } from "react";
import logoDark from "../../assets/logo/logo_box_dark.png";
import logoWhite from "../../assets/logo/logo_box_white.png";
import { useSignIn } from "../auth/SignInProvider.tsx";
import { makeServerLogout } from "../auth/serverLogout.ts";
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
 * The signed-in client until the application shell exists: the environment
 * and a way to sign out, between draggable bars. Until the session
 * configuration does so, it registers the sign-out routine that revokes the
 * token on the server.
 */
export function SignedInView({ storage }: { storage: ClientStorage }) {
  const { logout, registerLogout } = useSignIn();
  useEffect(() => {
    registerLogout(
      makeServerLogout({
        storage,
        surface: "vantle",
        reload: () => {
          window.location.reload();
        },
      }),
    );
    return () => {
      registerLogout(null);
    };
  }, [registerLogout, storage]);
  const drag = useDragRegion();
  const dark = useDarkTheme();
  const env = storage.environment();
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
