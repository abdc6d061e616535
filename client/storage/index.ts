// The only module that touches the web view's local storage. Every value is a
// string under a fixed key; every read that fails (storage unavailable, access
// refused) answers the documented default, and writes report success instead
// of throwing so callers that may ignore a failed write can do so.

import {
  DEFAULT_ENVIRONMENT,
  accessTokenKey,
  clientApiKey,
  ENVIRONMENTS,
  isEnvironment,
  type Environment,
} from "../env/environment.ts";
import { normalizeServerAddress } from "../env/serverAddress.ts";
import { hasHost, hostConfig, invoke, type HostConfig } from "../host/index.ts";
import { hostTokenVault, type TokenVault } from "./tokens.ts";

export { hostTokenVault, type TokenCommand, type TokenVault } from "./tokens.ts";
export { hostDraftStorage, type DraftOwner, type HostDraftStorage } from "./drafts.ts";

export const KEYS = {
  environment: "systemEnv",
  theme: "theme",
  fontSize: "fontSize",
  appMode: "os_app_mode",
  dockCapacity: "os_dock_capacity",
  dockState: "os_dock_state_v2",
  floatState: "os_float_state_v2",
} as const;

export type AppMode = "operations" | "admin";

/** How many dock columns the lookup view uses. */
export type DockCapacity = 0 | 1 | 2;

/**
 * A stored dock capacity: held to 0..2, and 1 when it is not a number (or
 * nothing is stored). Only the leading digits of the text count.
 */
export function parseDockCapacity(text: string | null): DockCapacity {
  const parsed = text === null ? Number.NaN : Number.parseInt(text, 10);
  if (Number.isNaN(parsed)) return 1;
  return Math.min(2, Math.max(0, parsed)) as DockCapacity;
}

/** The part of the Web Storage interface this module uses. */
export interface KeyValueStore {
  getItem: (key: string) => string | null;
  setItem: (key: string, value: string) => void;
  removeItem: (key: string) => void;
}

export interface ClientStorage {
  /** The stored text, or null when absent or unreadable. */
  read: (key: string) => string | null;
  write: (key: string, value: string) => boolean;
  remove: (key: string) => boolean;

  /** `systemEnv`, or `main` when absent, unknown or unreadable. */
  environment: () => Environment;
  /** Like environment(), but also stores `main` when no valid value is stored. */
  ensureEnvironment: () => Environment;
  setEnvironment: (env: Environment) => boolean;

  /** The environment's server base address, or null when none is set. */
  clientApi: (env: Environment) => string | null;
  setClientApi: (env: Environment, address: string) => boolean;
  /**
   * Applies the host's settings to what is not stored yet: the configured
   * address of every environment that has none (addresses that do not
   * validate are skipped), and the initial environment when `systemEnv` holds
   * no valid name.
   */
  seedFromHost: (config: HostConfig) => void;

  /**
   * Moves tokens an earlier version kept in local storage into the token
   * vault (when there is one and it holds none for that environment and
   * server), and removes them from local storage.
   */
  moveStoredTokens: () => void;

  /**
   * The environment's access token, or null when absent or empty. With a
   * token vault, the token of the environment's current server address.
   */
  accessToken: (env: Environment) => string | null;
  setAccessToken: (env: Environment, token: string) => boolean;
  removeAccessToken: (env: Environment) => boolean;

  /** The stored theme text (only `dark` changes anything), or null. */
  theme: () => string | null;
  /** The stored base font size (such as `12px`), or null. */
  fontSize: () => string | null;

  /** `os_app_mode`, or `operations` when absent, unknown or unreadable. */
  appMode: () => AppMode;
  setAppMode: (mode: AppMode) => boolean;

  /** `os_dock_capacity` (see parseDockCapacity); 1 when unreadable. */
  dockCapacity: () => DockCapacity;
  setDockCapacity: (capacity: DockCapacity) => boolean;
}

/**
 * Builds the storage module over `backend`, which is looked up on every call
 * (reading `window.localStorage` itself can throw in a locked-down web view).
 * Access tokens go to `tokens` when given, otherwise to `backend`.
 */
export function createClientStorage(
  backend: () => KeyValueStore,
  tokens?: TokenVault,
): ClientStorage {
  function read(key: string): string | null {
    try {
      return backend().getItem(key);
    } catch {
      return null;
    }
  }
  function write(key: string, value: string): boolean {
    try {
      backend().setItem(key, value);
      return true;
    } catch {
      return false;
    }
  }
  function remove(key: string): boolean {
    try {
      backend().removeItem(key);
      return true;
    } catch {
      return false;
    }
  }
  function environment(): Environment {
    const stored = read(KEYS.environment);
    return isEnvironment(stored) ? stored : DEFAULT_ENVIRONMENT;
  }
  function clientApi(env: Environment): string | null {
    const stored = read(clientApiKey(env));
    return stored === null || stored === "" ? null : stored;
  }

  return {
    read,
    write,
    remove,
    environment,
    ensureEnvironment() {
      const stored = read(KEYS.environment);
      if (isEnvironment(stored)) return stored;
      write(KEYS.environment, DEFAULT_ENVIRONMENT);
      return DEFAULT_ENVIRONMENT;
    },
    setEnvironment: (env) => write(KEYS.environment, env),
    clientApi,
    setClientApi: (env, address) => write(clientApiKey(env), address),
    seedFromHost(config) {
      if (isEnvironment(config.env) && !isEnvironment(read(KEYS.environment))) {
        write(KEYS.environment, config.env);
      }
      for (const env of ENVIRONMENTS) {
        const configured = config.clientApi?.[env];
        if (configured === undefined || clientApi(env) !== null) continue;
        const checked = normalizeServerAddress(configured);
        if (checked.ok) {
          write(clientApiKey(env), checked.address);
        } else {
          console.warn(`Ignoring the configured ${env} server address:`, checked.message);
        }
      }
    },
    moveStoredTokens() {
      if (tokens === undefined) return;
      for (const env of ENVIRONMENTS) {
        const stored = read(accessTokenKey(env));
        if (stored === null) continue;
        const server = clientApi(env);
        if (stored !== "" && server !== null && tokens.get(env, server) === null) {
          tokens.set(env, server, stored);
        }
        remove(accessTokenKey(env));
      }
    },
    accessToken(env) {
      if (tokens !== undefined) {
        const server = clientApi(env);
        const token = server === null ? null : tokens.get(env, server);
        return token === "" ? null : token;
      }
      const stored = read(accessTokenKey(env));
      return stored === null || stored === "" ? null : stored;
    },
    setAccessToken(env, token) {
      if (tokens === undefined) return write(accessTokenKey(env), token);
      const server = clientApi(env);
      return server !== null && tokens.set(env, server, token);
    },
    removeAccessToken(env) {
      if (tokens === undefined) return remove(accessTokenKey(env));
      const server = clientApi(env);
      return server === null || tokens.remove(env, server);
    },
    theme: () => read(KEYS.theme),
    fontSize: () => read(KEYS.fontSize),
    appMode() {
      const stored = read(KEYS.appMode);
      return stored === "admin" ? "admin" : "operations";
    },
    setAppMode: (mode) => write(KEYS.appMode, mode),
    dockCapacity: () => parseDockCapacity(read(KEYS.dockCapacity)),
    setDockCapacity: (capacity) => write(KEYS.dockCapacity, String(capacity)),
  };
}

/**
 * The interface's storage, over the web view's local storage; inside the host
 * the access tokens are the host's (see tokens.ts).
 */
export const clientStorage: ClientStorage = createClientStorage(
  () => window.localStorage,
  hasHost()
    ? hostTokenVault(hostConfig(), (command) => invoke(command.name, command.args))
    : undefined,
);

/** An in-memory store, for tests and for a web view without local storage. */
export function memoryStore(initial: Record<string, string> = {}): KeyValueStore & {
  entries(): Record<string, string>;
} {
  const map = new Map(Object.entries(initial));
  return {
    getItem: (key) => map.get(key) ?? null,
    setItem: (key, value) => void map.set(key, value),
    removeItem: (key) => void map.delete(key),
    entries: () => Object.fromEntries(map),
  };
}
