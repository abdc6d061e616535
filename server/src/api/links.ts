import type { Link } from "../db/links";
import { isEntityName } from "../db/entities";
import { HttpError } from "../http/errors";
import { requireString } from "../http/fields";
import type { Route, Services } from "../http/routes";
import { newId } from "../records/save";

/** Longest message of a share, in characters. */
export const MAX_LINK_MESSAGE = 1000;
/** Most links `api/linksFetch` answers. */
export const LINKS_FETCH_LIMIT = 100;

function presentLink(services: Services, link: Link) {
  const recipient = services.users.get(link.userId);
  const staff = services.records.get("staff", link.staffId);
  return {
    _id: link.id,
    link_entity: link.entity,
    link_document_id: link.documentId,
    link_message: link.message,
    link_user: {
      user_full_name: recipient?.name ?? "",
      document_title: String(staff?.document_title ?? ""),
    },
    link_seen_date: link.seenAt,
    created_date: link.createdAt,
    created_by: { user_full_name: link.createdBy?.name ?? "" },
  };
}

/** Tells `userId`'s sockets their count of unopened links. */
export function pushLinkCount(services: Services, userId: string): void {
  void services.realtime.emitToUser(userId, "emitUserUpdate", {
    action: { label: "linkCount", count: services.links.unseenCount(userId) },
  });
}

function requireSavedRecord(services: Services, documentId: string) {
  const found = services.records.locate(documentId);
  if (found === undefined || found.record.temp === true) {
    throw HttpError.notFound(`No record with id ${documentId}`);
  }
  return found;
}

/** `api/linkFetch` {document_id}: the record's shares, newest first. */
const linkFetch: Route = {
  access: "signedIn",
  handle: ({ body, services }) => {
    const documentId = requireString(body, "document_id");
    requireSavedRecord(services, documentId);
    return {
      link_docs: services.links.ofDocument(documentId).map((link) => presentLink(services, link)),
    };
  },
};

/**
 * `api/linkEdit` {boxData: {link_entity, link_document_id, link_message,
 * link_users}}: shares the record with each picked staff member, all or none,
 * and answers the record's shares.
 */
const linkEdit: Route = {
  access: "signedIn",
  handle: ({ body, session, services }) => {
    const box = body.boxData;
    if (typeof box !== "object" || box === null || Array.isArray(box)) {
      throw HttpError.badRequest("Field boxData must be an object");
    }
    const data = box as Record<string, unknown>;
    const entity = requireString(data, "link_entity");
    const documentId = requireString(data, "link_document_id");
    const rawMessage = data.link_message ?? "";
    if (typeof rawMessage !== "string") {
      throw HttpError.badRequest("Field link_message must be a string");
    }
    const message = rawMessage.trim();
    if ([...message].length > MAX_LINK_MESSAGE) {
      throw HttpError.badRequest(`A message holds at most ${MAX_LINK_MESSAGE} characters`);
    }
    const picks = data.link_users;
    if (!Array.isArray(picks) || picks.length === 0) {
      throw HttpError.badRequest("Field link_users must list at least one staff member");
    }
    if (!isEntityName(entity)) throw HttpError.badRequest(`Unknown entity: ${entity}`);
    const found = requireSavedRecord(services, documentId);
    if (found.entity !== entity) {
      throw HttpError.badRequest(`Record ${documentId} is a ${found.entity}, not a ${entity}`);
    }

    const recipients = new Map<string, string>();
    for (const pick of picks) {
      const staffId =
        typeof pick === "string"
          ? pick
          : typeof pick === "object" && pick !== null && typeof (pick as any)._id === "string"
            ? ((pick as any)._id as string)
            : undefined;
      if (staffId === undefined) {
        throw HttpError.badRequest("Each of link_users must be a staff record or its id");
      }
      const staff = services.records.get("staff", staffId);
      if (staff === undefined || staff.temp === true || staff.inactive === true) {
        throw HttpError.badRequest(`No staff member with id ${staffId}`);
      }
      const userId = staff.staff_user;
      if (typeof userId !== "string" || services.users.get(userId) === undefined) {
        throw HttpError.badRequest(`${String(staff.document_title)} has no sign-in to share with`);
      }
      recipients.set(userId, staffId);
    }

    const createdAt = services.now().toISOString();
    services.transaction(() => {
      for (const [userId, staffId] of recipients) {
        services.links.insert({
          id: newId(),
          entity,
          documentId,
          message,
          userId,
          staffId,
          seenAt: null,
          createdAt,
          createdBy: { id: session.user.id, name: session.user.name },
        });
      }
    });
    for (const userId of recipients.keys()) pushLinkCount(services, userId);
    return {
      link_docs: services.links.ofDocument(documentId).map((link) => presentLink(services, link)),
    };
  },
};

/** `api/linksFetch`: the links the caller received, newest first. */
const linksFetch: Route = {
  access: "signedIn",
  handle: ({ session, services }) => ({
    hits: services.links
      .receivedBy(session.user.id, LINKS_FETCH_LIMIT)
      .map((link) => presentLink(services, link)),
  }),
};

/** `api/linkSeen` {link_id}: the caller opened a link they received. */
const linkSeen: Route = {
  access: "signedIn",
  handle: ({ body, session, services }) => {
    const linkId = requireString(body, "link_id");
    const link = services.links.get(linkId);
    if (link === undefined || link.userId !== session.user.id) {
      throw HttpError.notFound(`No link with id ${linkId}`);
    }
    if (link.seenAt === null) {
      services.links.markSeen(linkId, services.now().toISOString());
      pushLinkCount(services, session.user.id);
    }
    return { linkCount: services.links.unseenCount(session.user.id) };
  },
};

export const linkRoutes: Record<string, Route> = {
  "api/linkFetch": linkFetch,
  "api/linkEdit": linkEdit,
  "api/linksFetch": linksFetch,
  "api/linkSeen": linkSeen,
};
