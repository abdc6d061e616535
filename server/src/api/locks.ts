import { HttpError } from "../http/errors";
import { requireString } from "../http/fields";
import type { Route } from "../http/routes";

/**
 * `api/toggleLock` {document_id}: takes, releases or refuses (400 "Locked by
 * <holder>") the lock of a record; answers `{}`. Clients wait for the pushed
 * `lockedDocs` map rather than reading the answer.
 */
const toggleLock: Route = {
  access: "signedIn",
  handle: ({ body, session, services }) => {
    const documentId = requireString(body, "document_id");
    if (services.records.locate(documentId) === undefined) {
      throw HttpError.notFound(`No record with id ${documentId}`);
    }
    const outcome = services.org.toggleLock(documentId, session.user, session.tokenHash);
    if (outcome.kind === "refused") {
      throw HttpError.badRequest(`Locked by ${outcome.holder.user_full_name}`);
    }
    return {};
  },
};

/**
 * `api/closeLock` {document_id}: a pane of the record closed. Releases the
 * lock only when this sign-in took it; always answers `{}`, also for ids that
 * are unknown or were never locked (panes send it without knowing).
 */
const closeLock: Route = {
  access: "signedIn",
  handle: ({ body, session, services }) => {
    const documentId = requireString(body, "document_id");
    services.org.closeLock(documentId, session.tokenHash);
    return {};
  },
};

export const lockRoutes: Record<string, Route> = {
  "api/toggleLock": toggleLock,
  "api/closeLock": closeLock,
};
