import type { Note } from "../db/notes";
import { HttpError } from "../http/errors";
import { optionalNumber, PAGE_RULE, requireString } from "../http/fields";
import type { Route, Services } from "../http/routes";
import { newId } from "../records/save";
import { FILE_ENTITY } from "./files";

/** Notes per page. */
export const NOTE_PAGE_SIZE = 20;
/** Longest note, in characters, after trimming. */
export const MAX_NOTE_LENGTH = 4000;

/** The initials of a name: "DU" for "Demo User"; "" for a name without letters. */
export function initials(name: string): string {
  return name
    .split(/\s+/)
    .map((word) => [...word.replace(/[^\p{L}\p{N}]/gu, "")][0] ?? "")
    .join("")
    .toUpperCase();
}

function presentNote(note: Note) {
  const name = note.createdBy?.name ?? "";
  return {
    _id: note.id,
    dialogue_html: note.text,
    created_date: note.createdAt,
    created_by: { user_full_name: name, user_code: initials(name) },
  };
}

/** One page of a record's notes, newest first; a page past the last gives the last. */
function notesPage(services: Services, documentId: string, requested: number) {
  const pages = Math.max(1, Math.ceil(services.notes.count(documentId) / NOTE_PAGE_SIZE));
  const page = Math.min(requested, pages - 1);
  return {
    dialogue_docs: services.notes
      .newestFirst(documentId, page * NOTE_PAGE_SIZE, NOTE_PAGE_SIZE)
      .map(presentNote),
    dialogue_page: page,
    dialogue_pages: pages,
  };
}

/** The record's entity; an attached file is a record of its own and takes notes too. */
function requireRecord(services: Services, documentId: string): { entity: string } {
  if (services.files.store.get(documentId) !== undefined) return { entity: FILE_ENTITY };
  const found = services.records.locate(documentId);
  if (found === undefined || found.record.temp === true) {
    throw HttpError.notFound(`No record with id ${documentId}`);
  }
  return found;
}

/** `api/dialogueFetch` {document_id, page}: one page of the record's notes. */
const dialogueFetch: Route = {
  access: "signedIn",
  handle: ({ body, services }) => {
    const documentId = requireString(body, "document_id");
    const page = optionalNumber(body.page, "page", PAGE_RULE, 0);
    requireRecord(services, documentId);
    return notesPage(services, documentId, page);
  },
};

/**
 * `api/postDialogue` {document_id, dialogue_html, entity}: adds the trimmed
 * text as the caller's note and answers the first page. The text is kept as
 * typed; clients show it as plain text.
 */
const postDialogue: Route = {
  access: "signedIn",
  handle: ({ body, session, services }) => {
    const documentId = requireString(body, "document_id");
    const entity = requireString(body, "entity");
    const raw = body.dialogue_html;
    if (typeof raw !== "string") throw HttpError.badRequest("Field dialogue_html must be a string");
    const text = raw.trim();
    if (text === "") throw HttpError.badRequest("A note cannot be empty");
    if ([...text].length > MAX_NOTE_LENGTH) {
      throw HttpError.badRequest(`A note holds at most ${MAX_NOTE_LENGTH} characters`);
    }
    const found = requireRecord(services, documentId);
    if (found.entity !== entity) {
      throw HttpError.badRequest(`Record ${documentId} is a ${found.entity}, not a ${entity}`);
    }
    services.notes.insert({
      id: newId(),
      documentId,
      text,
      createdAt: services.now().toISOString(),
      createdBy: { id: session.user.id, name: session.user.name },
    });
    const { dialogue_docs, dialogue_pages } = notesPage(services, documentId, 0);
    return { dialogue_docs, dialogue_page: 0, dialogue_pages };
  },
};

/** `api/dialogueFetchLast` {document_id}: the newest note, or null. */
const dialogueFetchLast: Route = {
  access: "signedIn",
  handle: ({ body, services }) => {
    const documentId = requireString(body, "document_id");
    requireRecord(services, documentId);
    const [newest] = services.notes.newestFirst(documentId, 0, 1);
    return { dialogue_doc: newest === undefined ? null : presentNote(newest) };
  },
};

export const noteRoutes: Record<string, Route> = {
  "api/dialogueFetch": dialogueFetch,
  "api/postDialogue": postDialogue,
  "api/dialogueFetchLast": dialogueFetchLast,
};
