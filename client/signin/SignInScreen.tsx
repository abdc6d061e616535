import { useEffect, useState, type KeyboardEvent } from "react";
import logoColor from "../../assets/logo/logo_box_color.png";
import { reportScreenReady } from "../boot/screenReady.ts";
import { nextEnvironment, type Environment } from "../env/environment.ts";
import { invoke } from "../host/index.ts";
import { useSignIn } from "../auth/SignInProvider.tsx";
import type { RequestSurface } from "../request/request.ts";
import { clientStorage, type ClientStorage } from "../storage/index.ts";
import {
  UpdateButton,
  UpdateProgressOverlay,
  useUpdateOffer,
  type UpdateHost,
} from "../update/index.ts";
import { useAppVersion } from "../ui/useAppVersion.ts";
import { useDragRegion } from "../ui/useDragRegion.ts";
import { ServerAddressControl } from "./ServerAddressControl.tsx";
import { signIn } from "./signIn.ts";

export interface SignInScreenProps {
  surface: RequestSurface;
  storage?: ClientStorage;
  fetch?: typeof fetch;
  update?: UpdateHost;
}

/** The screen shown while no access token is stored for the current environment. */
export function SignInScreen({
  surface,
  storage = clientStorage,
  fetch,
  update,
}: SignInScreenProps) {
  const { onAuth } = useSignIn();
  const updateOffer = useUpdateOffer(update);
  const drag = useDragRegion();
  const [env, setEnv] = useState<Environment>(() => storage.ensureEnvironment());
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const version = useAppVersion();

  useEffect(() => {
    reportScreenReady();
  }, []);

  function switchEnvironment() {
    const next = nextEnvironment(env);
    storage.setEnvironment(next);
    setEnv(next);
  }

  async function submit() {
    if (busy) return;
    setError("");
    setBusy(true);
    try {
      const outcome = await signIn(
        { env, email, password, surface },
        { storage, fetch: fetch ?? globalThis.fetch },
      );
      if (outcome.ok) {
        onAuth();
      } else {
        setError(outcome.message);
      }
    } finally {
      setBusy(false);
    }
  }

  function onPasswordKey(event: KeyboardEvent<HTMLInputElement>) {
    if (event.key === "Enter") {
      event.preventDefault();
      void submit();
    }
  }

  const envClasses = ["os-btn", "os-btn-border--dark"];
  if (env !== "main") envClasses.push("os-btn--env-alt");

  return (
    <div className="window-shell">
      <div className="bar bar--top" {...drag}>
        <div className="bar__spacer" />
        <button
          type="button"
          className={envClasses.join(" ")}
          data-testid="env-button"
          title="Switch environment"
          onClick={switchEnvironment}
        >
          {env}
        </button>
        <button
          type="button"
          className="os-btn os-btn--muted"
          title="Close"
          aria-label="Close"
          onClick={() => {
            invoke("plugin:window|close").catch((e: unknown) => {
              console.error("Window close failed:", e);
            });
          }}
        >
          close
        </button>
      </div>

      <main className="auth-main">
        <form
          className="os-box auth-card"
          onSubmit={(e) => {
            e.preventDefault();
            if (email !== "" && password !== "") void submit();
          }}
        >
          <img className="auth-logo" src={logoColor} alt="Vantle" draggable={false} />
          <label className="auth-label">
            Email
            <input
              className="os-input"
              name="email"
              type="text"
              autoComplete="username"
              spellCheck={false}
              value={email}
              onChange={(e) => {
                setEmail(e.target.value);
              }}
            />
          </label>
          <label className="auth-label">
            Password
            <input
              className="os-input"
              name="password"
              type="password"
              autoComplete="current-password"
              autoFocus
              value={password}
              onChange={(e) => {
                setPassword(e.target.value);
              }}
              onKeyDown={onPasswordKey}
            />
          </label>
          <button
            type="submit"
            className="os-btn auth-btn"
            disabled={busy || email === "" || password === ""}
          >
            {busy ? "Signing in…" : "Sign In"}
          </button>
          {error !== "" && (
            <div className="auth-msg auth-msg--error" role="alert">
              {error}
            </div>
          )}
        </form>
      </main>

      <div className="bar bar--bottom">
        {version !== null && <span className="os-tag">{version}</span>}
        <UpdateButton offer={updateOffer} />
        <div className="bar__spacer" />
        <ServerAddressControl key={env} env={env} storage={storage} />
      </div>
      <UpdateProgressOverlay offer={updateOffer} />
    </div>
  );
}
