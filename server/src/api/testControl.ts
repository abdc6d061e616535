import { isIP } from "node:net";
import { HttpError } from "../http/errors";
import { requireString } from "../http/fields";
import type { Route } from "../http/routes";

/** Path of the test control endpoint; it exists only on a server started for tests. */
export const TEST_EMIT_PATH = "api/testEmit";

/** Most events one `api/testEmit` call pushes. */
export const MAX_TEST_PAYLOADS = 20_000;

/** True for 127.0.0.0/8 and ::1, also in their IPv4-mapped IPv6 form. */
export function isLoopback(address: string | undefined): boolean {
  if (address === undefined) return false;
  const plain = address.startsWith("::ffff:") ? address.slice(7) : address;
  if (isIP(plain) === 4) return plain.startsWith("127.");
  return plain === "::1";
}

/**
 * `api/testEmit`: pushes any realtime event, so tests can play the server's
 * side of features that do not exist yet (sign-off orders, counters, forced
 * openings). Only on a server started with the test control setting, only
 * from loopback, and only with a valid token; pushing to another user than
 * the caller, or to everyone, needs an admin.
 *
 * Body: { event, payload?, payloads?, user_id? (default: the caller), to?: "user" | "all" }.
 * `payloads` (at most `MAX_TEST_PAYLOADS`) pushes the event once per entry,
 * in order and back to back, as a burst of changes would come; it replaces
 * `payload`. Answer: { delivered }: how many sockets were in the user's room
 * (for `all`, every connected socket counts as reached and `delivered` is -1).
 */
export const testEmitRoute: Route = {
  access: "signedIn",
  handle: async ({ body, session, services, remoteAddress }) => {
    if (!isLoopback(remoteAddress)) throw HttpError.notFound(`Unknown API path: ${TEST_EMIT_PATH}`);
    const event = requireString(body, "event");
    const to = body.to ?? "user";
    if (to !== "user" && to !== "all")
      throw HttpError.badRequest('Field to must be "user" or "all"');
    const userId = body.user_id ?? session.user.id;
    if (typeof userId !== "string" || userId === "") {
      throw HttpError.badRequest("Field user_id must be text");
    }
    if ((to === "all" || userId !== session.user.id) && session.user.role !== "admin") {
      throw HttpError.badRequest("Only an admin can push to other users");
    }
    const payloads = body.payloads === undefined ? [body.payload ?? {}] : body.payloads;
    if (!Array.isArray(payloads) || payloads.length === 0 || payloads.length > MAX_TEST_PAYLOADS) {
      throw HttpError.badRequest(
        `Field payloads must be a list of 1 to ${MAX_TEST_PAYLOADS} events`,
      );
    }
    if (to === "all") {
      for (const payload of payloads) services.realtime.emitToAll(event, payload);
      return { delivered: -1 };
    }
    // Each call emits before it counts the room, so the burst leaves back to back.
    const counts = payloads.map((payload) => services.realtime.emitToUser(userId, event, payload));
    const delivered = await Promise.all(counts);
    return { delivered: delivered[delivered.length - 1] ?? 0 };
  },
};
