// The sign-in exchange with the organisation server: a POST of `api/auth`
// with the typed email and password. A refusal shows the server's `error`
// text (or the HTTP status text); anything that prevents reading an answer
// shows AUTH_ERROR, except a server that cannot be reached at all, which
// says so with its address. No Authorization header is sent.

import { isRecord, nonEmptyString } from "../decode/json.ts";
import type { Environment } from "../env/environment.ts";
import { statusText } from "../request/statusText.ts";
import type { ClientStorage } from "../storage/index.ts";

export const AUTH_ERROR = "Auth Error";

/** What a sign-in that got no answer from `address` shows. */
export function unreachableMessage(address: string): string {
  return `Cannot reach the server at ${address.replace(/\/+$/, "")}`;
}

export type SignInOutcome = { ok: true } | { ok: false; message: string };

export interface SignInRequest {
  env: Environment;
  email: string;
  password: string;
  /** Request surface sent in X-Request-OS. */
  surface: string;
}

export interface SignInDeps {
  storage: ClientStorage;
  fetch: typeof fetch;
}

/** On success the token is stored under the environment's token key. */
export async function signIn(
  { env, email, password, surface }: SignInRequest,
  { storage, fetch }: SignInDeps,
): Promise<SignInOutcome> {
  const base = storage.clientApi(env);
  if (base === null) {
    console.error(`Sign in failed: no server address is set for the ${env} environment`);
    return { ok: false, message: AUTH_ERROR };
  }
  let response: Response;
  let answer: unknown;
  try {
    const headers: Record<string, string> = { "Content-Type": "application/json" };
    if (surface !== "") headers["X-Request-OS"] = surface;
    response = await fetch(`${base}api/auth`, {
      method: "POST",
      headers,
      body: JSON.stringify({ email, password }),
    });
  } catch (error) {
    console.error("Sign in failed:", error);
    return { ok: false, message: unreachableMessage(base) };
  }
  try {
    answer = await response.json();
  } catch (error) {
    console.error("Sign in failed:", error);
    return { ok: false, message: AUTH_ERROR };
  }
  if (!isRecord(answer)) {
    console.error("Sign in failed: the answer is not a JSON object");
    return { ok: false, message: AUTH_ERROR };
  }
  const errorText = nonEmptyString(answer.error);
  const accessToken = nonEmptyString(answer.accessToken);
  if (!response.ok || errorText !== undefined) {
    return { ok: false, message: errorText ?? statusText(response) };
  }
  if (accessToken === undefined) {
    console.error("Sign in failed: the answer carries no access token");
    return { ok: false, message: AUTH_ERROR };
  }
  if (!storage.setAccessToken(env, accessToken)) {
    console.error("Sign in failed: the access token could not be stored");
    return { ok: false, message: AUTH_ERROR };
  }
  return { ok: true };
}
