import type { Flag } from "../db/flags";
import type { StoredRecord } from "../db/records";
import { HttpError } from "../http/errors";
import { requireString } from "../http/fields";
import type { Route, Services } from "../http/routes";
import { newId } from "../records/save";

function presentFlag(flag: Flag) {
  return {
    _id: flag.id,
    flag_message: flag.message,
    flag_document_entity: flag.entity,
    flag_document_id: flag.documentId,
    created_date: flag.createdAt,
    flag_muted_at: flag.mutedAt,
  };
}

/** The flags of a record as `userId` sees them. */
export function flagDocs(services: Services, documentId: string, userId: string) {
  return services.flags.ofDocument(documentId, userId).map(presentFlag);
}

/**
 * Keeps a record's flags in step with a save: setting `document_flagged` on
 * a record without flags adds one naming the user; clearing it removes them.
 * REQUIRES: an open transaction (the save's).
 */
export function syncFlags(
  services: Services,
  entity: string,
  stored: StoredRecord,
  next: StoredRecord,
  user: { name: string },
  now: Date,
): void {
  const was = stored.document_flagged === true;
  const is = next.document_flagged === true;
  if (is && !was && services.flags.count(next._id) === 0) {
    services.flags.insert({
      id: newId(),
      entity,
      documentId: next._id,
      message: `Flagged by ${user.name}`,
      createdAt: now.toISOString(),
    });
  } else if (was && !is) {
    services.flags.removeAll(next._id);
  }
}

/** `api/flagFetch` {document_id}: the record's flags with the caller's mutes. */
const flagFetch: Route = {
  access: "signedIn",
  handle: ({ body, session, services }) => {
    const documentId = requireString(body, "document_id");
    const found = services.records.locate(documentId);
    if (found === undefined || found.record.temp === true) {
      throw HttpError.notFound(`No record with id ${documentId}`);
    }
    return { flags: flagDocs(services, documentId, session.user.id) };
  },
};

/**
 * `api/flagToggleMute` {flag_id, flag_document_entity, flag_document_id}:
 * mutes or unmutes the flag for the caller. A mute is the caller's alone, so
 * the record's list as the caller sees it goes to the caller's sockets only,
 * the one that asked included.
 */
const flagToggleMute: Route = {
  access: "signedIn",
  handle: ({ body, session, services }) => {
    const flagId = requireString(body, "flag_id");
    const entity = requireString(body, "flag_document_entity");
    const documentId = requireString(body, "flag_document_id");
    const flag = services.flags.get(flagId, session.user.id);
    if (flag === undefined) throw HttpError.notFound(`No flag with id ${flagId}`);
    if (flag.documentId !== documentId || flag.entity !== entity) {
      throw HttpError.badRequest(`Flag ${flagId} is not on ${entity} ${documentId}`);
    }
    services.flags.toggleMute(flagId, session.user.id, services.now().toISOString());
    void services.realtime.emitToUser(session.user.id, "emitWorkspacePatch", {
      workspaceId: documentId,
      patch: { flag_docs: flagDocs(services, documentId, session.user.id) },
      dirty: false,
    });
    return {};
  },
};

/** `api/flagsFetch`: flags on records that are not removed, with the caller's mutes. */
const flagsFetch: Route = {
  access: "signedIn",
  handle: ({ session, services }) => ({
    hits: services.flags.onLiveRecords(session.user.id).map(presentFlag),
  }),
};

export const flagRoutes: Record<string, Route> = {
  "api/flagFetch": flagFetch,
  "api/flagToggleMute": flagToggleMute,
  "api/flagsFetch": flagsFetch,
};
