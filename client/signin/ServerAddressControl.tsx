import { useState, type SyntheticEvent } from "react";
import type { Environment } from "../env/environment.ts";
import { normalizeServerAddress } from "../env/serverAddress.ts";
import type { ClientStorage } from "../storage/index.ts";

/**
 * The small "server" control of the sign-in screen's bottom bar: shows and
 * changes the server base address of the current environment. The parent
 * keys it by environment, so a switch drops an edit begun for the previous one.
 */
export function ServerAddressControl({
  env,
  storage,
}: {
  env: Environment;
  storage: ClientStorage;
}) {
  const [editing, setEditing] = useState<{ text: string } | null>(null);
  const [error, setError] = useState("");
  const [current, setCurrent] = useState(() => storage.clientApi(env));

  function open() {
    setEditing({ text: current ?? "" });
    setError("");
  }
  function cancel() {
    setEditing(null);
    setError("");
  }
  function save(event: SyntheticEvent) {
    event.preventDefault();
    if (!editing) return;
    const checked = normalizeServerAddress(editing.text);
    if (!checked.ok) {
      setError(checked.message);
      return;
    }
    if (!storage.setClientApi(env, checked.address)) {
      setError("The address could not be stored");
      return;
    }
    setCurrent(checked.address);
    setEditing(null);
    setError("");
  }

  if (!editing) {
    return (
      <button
        type="button"
        className="os-btn os-btn--muted server-address__toggle"
        data-testid="server-address"
        title={current ? `Server for ${env}: ${current}` : `No server address set for ${env}`}
        onClick={open}
      >
        {current ? "server" : "set server"}
      </button>
    );
  }
  return (
    <form className="server-address" onSubmit={save} noValidate>
      <label className="server-address__label" htmlFor="server-address-input">
        {env} server
      </label>
      <input
        id="server-address-input"
        className="os-input server-address__input"
        name="clientApi"
        type="url"
        autoFocus
        spellCheck={false}
        placeholder="https://records.example.com/"
        value={editing.text}
        aria-invalid={error !== ""}
        onChange={(e) => {
          setEditing({ ...editing, text: e.target.value });
        }}
        onKeyDown={(e) => {
          if (e.key === "Escape") cancel();
        }}
      />
      <button type="submit" className="os-btn" data-testid="server-address-save">
        Save
      </button>
      <button type="button" className="os-btn os-btn--muted" onClick={cancel}>
        Cancel
      </button>
      {error !== "" && (
        <span className="server-address__error" role="alert">
          {error}
        </span>
      )}
    </form>
  );
}
