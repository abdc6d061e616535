// The sign-in state: whether the current environment holds an access token,
// and the ways to sign in and out. Nothing sets `authed` back to false:
// signing out removes the token and reloads the page, and the next boot finds
// no token.

import type { ClientStorage } from "../storage/index.ts";

export type LogoutRoutine = () => void | Promise<void>;

export interface SignInState {
  /** True when signed in. */
  authed: () => boolean;
  subscribe: (listener: () => void) => () => void;
  /** Marks the interface signed in (the token is already stored). */
  onAuth: () => void;
  /** Runs the registered sign-out routine, or the default one. */
  logout: () => Promise<void>;
  /** Installs the routine logout() runs; a later registration replaces it. */
  registerLogout: (routine: LogoutRoutine | null) => void;
}

export interface SignInDeps {
  storage: ClientStorage;
  reload: () => void;
}

export function createSignInState({ storage, reload }: SignInDeps): SignInState {
  let authed = storage.accessToken(storage.environment()) !== null;
  let routine: LogoutRoutine | null = null;
  const listeners = new Set<() => void>();

  return {
    authed: () => authed,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    onAuth() {
      if (authed) return;
      authed = true;
      for (const listener of [...listeners]) listener();
    },
    async logout() {
      if (routine) {
        await routine();
        return;
      }
      storage.removeAccessToken(storage.environment());
      reload();
    },
    registerLogout(next) {
      routine = next;
    },
  };
}
