// The sign-out routine of a signed-in session: tells the server to revoke the
// token (`api/logout`, any failure ignored), removes the token and reloads,
// which boots back to the sign-in screen of the same environment.

import { postJson, requestConfig, type RequestSurface } from "../request/request.ts";
import type { ClientStorage } from "../storage/index.ts";
import type { LogoutRoutine } from "./signInState.ts";

export interface ServerLogoutDeps {
  storage: ClientStorage;
  surface: RequestSurface;
  reload: () => void;
  fetch?: typeof fetch;
}

export function makeServerLogout({
  storage,
  surface,
  reload,
  fetch,
}: ServerLogoutDeps): LogoutRoutine {
  return async () => {
    try {
      await postJson("api/logout", {}, requestConfig({ request_os: surface }, storage), fetch);
    } catch (error) {
      console.warn("Sign out: the server did not confirm:", error);
    }
    storage.removeAccessToken(storage.environment());
    reload();
  };
}
