// The request client: every call of a signed-in view to the organisation
// server is an authorised JSON POST of a relative path under the current
// environment's base address. It keeps no state: the address and token are
// read from storage afresh for every call.

import { asRecord, nonEmptyString } from "../decode/json.ts";
import type { Environment } from "../env/environment.ts";
import { clientStorage, type ClientStorage } from "../storage/index.ts";
import { statusText } from "./statusText.ts";

/** Request surfaces, sent in X-Request-OS. */
export type RequestSurface = "vantle" | "mesra";

export interface RequestConfig {
  clientApi: string | null;
  accessToken: string | null;
  env: Environment;
  /** The request surface; empty or absent sends no X-Request-OS header. */
  request_os?: string;
  [extra: string]: unknown;
}

/** What a call that never reached the server shows: the unsaved edits stay where they are. */
export const UNREACHABLE_MESSAGE =
  "Cannot reach the server: your changes are kept, save again when it is back";

/**
 * A failed call: the server's `error` text (or the status text), with the
 * HTTP status and the parsed failure answer; or, with `unreachable` set and
 * no status, a call that got no answer at all.
 */
export class RequestError extends Error {
  readonly status: number | undefined;
  /** The failure answer as parsed JSON ({} when unreadable); undefined without an answer. */
  readonly answer: unknown;
  readonly unreachable: boolean;

  constructor(
    message: string,
    status?: number,
    details: { answer?: unknown; unreachable?: boolean; cause?: unknown } = {},
  ) {
    super(message, details.cause === undefined ? undefined : { cause: details.cause });
    this.name = "RequestError";
    this.status = status;
    this.answer = details.answer;
    this.unreachable = details.unreachable ?? false;
  }
}

/** Whether the error is a call that never reached the server. */
export function isUnreachable(error: unknown): boolean {
  return error instanceof RequestError && error.unreachable;
}

/** The current address, token and environment, with `extra` merged over them. */
export function requestConfig(
  extra: Record<string, unknown> = {},
  storage: ClientStorage = clientStorage,
): RequestConfig {
  const env = storage.environment();
  return {
    clientApi: storage.clientApi(env),
    accessToken: storage.accessToken(env),
    env,
    ...extra,
  };
}

/**
 * The raw call. Fails with a RequestError carrying the status and answer for
 * a failed answer, with an unreachable RequestError (UNREACHABLE_MESSAGE)
 * when no answer came, and with the parse error for an unreadable success
 * answer.
 */
export async function postJson(
  path: string,
  body: unknown = {},
  config: RequestConfig,
  fetchImpl: typeof fetch = globalThis.fetch,
): Promise<unknown> {
  if (config.clientApi === null || config.clientApi === "") {
    throw new RequestError(`No server address is set for the ${config.env} environment`);
  }
  const headers: Record<string, string> = {
    "Content-Type": "application/json",
    Authorization: `Bearer ${config.accessToken ?? ""}`,
  };
  const surface = config.request_os;
  if (typeof surface === "string" && surface !== "") headers["X-Request-OS"] = surface;

  let response: Response;
  try {
    response = await fetchImpl(`${config.clientApi}${path}`, {
      method: "POST",
      headers,
      body: JSON.stringify(body),
    });
  } catch (cause) {
    throw new RequestError(UNREACHABLE_MESSAGE, undefined, { unreachable: true, cause });
  }
  if (!response.ok) {
    let answer: unknown = {};
    try {
      answer = await response.json();
    } catch {
      // An unreadable failure answer counts as an empty one.
    }
    const message = nonEmptyString(asRecord(answer)?.error) ?? statusText(response);
    throw new RequestError(message, response.status, { answer });
  }
  return response.json();
}

export type PostFetch = (path: string, body?: unknown) => Promise<unknown>;

export interface PostFetchDeps {
  showToast: (message: string, variant: "error") => void;
  storage?: ClientStorage;
  fetch?: typeof fetch;
  reload?: () => void;
}

/**
 * The call views use, for one request surface. A failure shows an error
 * toast and is passed on; 401 and 403 also remove the current environment's
 * token and reload the page, which returns to the sign-in screen.
 */
export function makePostFetch(surface: RequestSurface | "", deps: PostFetchDeps): PostFetch {
  const storage = deps.storage ?? clientStorage;
  const reload =
    deps.reload ??
    (() => {
      window.location.reload();
    });
  return async (path, body = {}) => {
    const config = requestConfig({ request_os: surface }, storage);
    try {
      return await postJson(path, body, config, deps.fetch ?? globalThis.fetch);
    } catch (error) {
      if (error instanceof RequestError && (error.status === 401 || error.status === 403)) {
        endSession(storage, reload);
      }
      deps.showToast(errorMessage(error), "error");
      throw error;
    }
  };
}

/**
 * What a refused token does: the current environment's token is removed and
 * the page reloads, which returns to the sign-in screen.
 */
export function endSession(
  storage: ClientStorage = clientStorage,
  reload: () => void = () => {
    window.location.reload();
  },
): void {
  storage.removeAccessToken(storage.environment());
  reload();
}

function errorMessage(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
