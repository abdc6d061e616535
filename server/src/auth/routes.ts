import { randomBytes } from "node:crypto";
import { HttpError } from "../http/errors";
import { requireString } from "../http/fields";
import type { Route } from "../http/routes";
import { describeWait } from "./attempts";
import { hashPassword, verifyPassword } from "./password";

export const INVALID_CREDENTIALS = "Invalid email or password";

/**
 * `api/auth` and `api/logout`.
 * `dummyHash` is checked against when the email is unknown, so an unknown
 * email takes as long to refuse as a wrong password.
 */
export function authRoutes(dummyHash: string): Record<string, Route> {
  return {
    "api/auth": {
      access: "public",
      handle: async ({ body, services }) => {
        const email = requireString(body, "email");
        const password = requireString(body, "password");
        const { signIns } = services;
        const wait = signIns.begin(email);
        if (wait > 0) throw HttpError.tooManyRequests(wait, tooManyFailures(wait));
        const found = services.users.findByEmail(email);
        const matches = await verifyPassword(password, found?.passwordHash ?? dummyHash);
        if (found === undefined || !matches) throw HttpError.unauthorized(INVALID_CREDENTIALS);
        signIns.succeed(email);
        return { accessToken: services.tokens.issue(found.user.id) };
      },
    },
    "api/logout": {
      access: "signedIn",
      handle: ({ session, services }) => {
        services.tokens.revoke(session.tokenHash);
        services.org.releaseSession(session.tokenHash);
        services.realtime.disconnectSession(session.tokenHash);
        return {};
      },
    },
  };
}

function tooManyFailures(waitMs: number): string {
  return `Too many failed sign-ins for this account; try again in ${describeWait(waitMs)}`;
}

/** A hash of a random password nobody knows, for `authRoutes`. */
export function makeDummyHash(): Promise<string> {
  return hashPassword(randomBytes(16).toString("hex"));
}
