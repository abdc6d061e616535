// Where the access tokens live. Inside the host they are kept in the system's
// secret store: the host reads them once at start and hands them to the page
// with its start-up configuration, and the page hands every change back
// through two commands. Without a host (a plain browser, tests) they stay in
// local storage under `<env>AccessToken`.

import type { Environment } from "../env/environment.ts";
import type { HostConfig } from "../host/index.ts";

/** The tokens of this page, one per environment and server address. */
export interface TokenVault {
  get: (env: Environment, server: string) => string | null;
  /** Keeps the token for this page at once; the host saves it after. */
  set: (env: Environment, server: string, token: string) => boolean;
  remove: (env: Environment, server: string) => boolean;
}

/** The two host commands the vault sends. */
export type TokenCommand =
  | {
      name: "store_access_token";
      args: { environment: Environment; server: string; token: string };
    }
  | { name: "remove_access_token"; args: { environment: Environment; server: string } };

/**
 * A vault over the tokens the host handed over in `config.accessTokens`.
 * `send` posts a command to the host; its failure is logged without the
 * token (the host's errors never carry it).
 */
export function hostTokenVault(
  config: HostConfig,
  send: (command: TokenCommand) => Promise<unknown>,
): TokenVault {
  const tokens = new Map<string, string>();
  const keyOf = (env: Environment, server: string) => `${env} ${server}`;
  for (const entry of config.accessTokens ?? []) {
    if (entry.token !== "")
      tokens.set(keyOf(entry.environment as Environment, entry.server), entry.token);
  }
  function post(command: TokenCommand) {
    send(command).catch((error: unknown) => {
      console.error(
        `The access token could not be ${command.name === "store_access_token" ? "saved" : "removed"}:`,
        String(error),
      );
    });
  }
  return {
    get: (env, server) => tokens.get(keyOf(env, server)) ?? null,
    set(env, server, token) {
      tokens.set(keyOf(env, server), token);
      post({ name: "store_access_token", args: { environment: env, server, token } });
      return true;
    },
    remove(env, server) {
      tokens.delete(keyOf(env, server));
      post({ name: "remove_access_token", args: { environment: env, server } });
      return true;
    },
  };
}
