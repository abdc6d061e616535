import type { Session } from "../auth/tokens";
import type { StoredFile } from "../files/store";
import { HttpError } from "../http/errors";
import { requireString } from "../http/fields";
import type { Route, Services } from "../http/routes";
import { date, number, text } from "../records/layouts/sections";

/** The entity name of a file opened as a record. */
export const FILE_ENTITY = "file";
export const FILE_LABEL = "File";

function requireFolder(services: Services, session: Session, documentId: string, entity: string) {
  const found = services.records.locate(documentId);
  if (found === undefined || found.record.temp === true) {
    throw HttpError.notFound(`No record with id ${documentId}`);
  }
  if (found.entity !== entity) {
    throw HttpError.badRequest(`Record ${documentId} is a ${found.entity}, not a ${entity}`);
  }
  if (entity === "staff" && session.user.role === "staff") {
    throw HttpError.badRequest("Only admins and managers can attach files to staff records");
  }
  return found;
}

/** The folder entity of `api/filesFetch`'s `options`, when sent. */
function folderEntity(options: unknown): string | undefined {
  if (options === undefined || options === null) return undefined;
  if (typeof options !== "object" || Array.isArray(options)) {
    throw HttpError.badRequest("Field options must be an object");
  }
  const entity = (options as Record<string, unknown>).folder_entity;
  if (entity === undefined) return undefined;
  if (typeof entity !== "string")
    throw HttpError.badRequest("Field folder_entity must be a string");
  return entity;
}

/**
 * `api/filesFetch` {document_id, options: {folder_entity}}: pushes the
 * record's files to the caller's sockets; answers `{}`.
 */
const filesFetch: Route = {
  access: "signedIn",
  handle: ({ body, session, services }) => {
    const documentId = requireString(body, "document_id");
    const found = services.records.locate(documentId);
    if (found === undefined || found.record.temp === true) {
      throw HttpError.notFound(`No record with id ${documentId}`);
    }
    const entity = folderEntity(body.options);
    if (entity !== undefined && entity !== found.entity) {
      throw HttpError.badRequest(`Record ${documentId} is a ${found.entity}, not a ${entity}`);
    }
    services.files.pushListTo(session.user.id, documentId);
    return {};
  },
};

/**
 * `api/fileMove` {file_id, target_document_id, target_entity}: attaches the
 * file to another record and pushes both lists.
 */
const fileMove: Route = {
  access: "signedIn",
  handle: ({ body, session, services }) => {
    const fileId = requireString(body, "file_id");
    const targetId = requireString(body, "target_document_id");
    const targetEntity = requireString(body, "target_entity");
    const file = services.files.store.get(fileId);
    if (file === undefined) throw HttpError.notFound(`No file with id ${fileId}`);
    requireFolder(services, session, targetId, targetEntity);
    if (file.entity === "staff" && session.user.role === "staff") {
      throw HttpError.badRequest("Only admins and managers can move files of staff records");
    }
    if (file.documentId === targetId) return {};
    services.files.store.move(fileId, targetEntity, targetId);
    services.files.pushList(file.documentId);
    services.files.pushList(targetId);
    return {};
  },
};

function dimensions(file: StoredFile): string | null {
  if (file.pages !== null) return `${file.pages} page${file.pages === 1 ? "" : "s"}`;
  if (file.width !== null && file.height !== null) return `${file.width} × ${file.height} px`;
  return null;
}

/** The layout of a file's window: every field read-only, nothing to save, no files of its own. */
const FILE_BOX_CONFIG = {
  box_entity: FILE_ENTITY,
  workspaceSchema: {
    sections: [
      text("file_name", "Name", { span: 4, readonly: true }),
      text("file_upload_status", "Status", { readonly: true }),
      text("file_type", "Type", { readonly: true }),
      number("file_size", "Size (bytes)", { readonly: true }),
      text("file_dimensions", "Pages or pixels", { readonly: true }),
      text("file_attached_to", "Attached to", { readonly: true }),
      text("file_uploaded_by", "Uploaded by", { readonly: true }),
      date("created_date", "Uploaded", true, { readonly: true }),
    ],
    calculations: [],
    header_title_class: "",
    can_save: false,
    can_files: false,
    header_menu: [],
  },
};

/** A file as `api/crudFetch` answers it: a read-only record with its layout. */
export function presentFileRecord(services: Services, id: string) {
  const file = services.files.store.get(id);
  if (file === undefined) throw HttpError.notFound(`No file record with id ${id}`);
  const folder = services.records.locate(file.documentId);
  return {
    _id: file.id,
    document_title: file.name,
    document_entity: FILE_ENTITY,
    file_name: file.name,
    file_type: file.type,
    file_size: file.size,
    file_pages: file.pages,
    file_width: file.width,
    file_height: file.height,
    file_dimensions: dimensions(file),
    file_upload_status: file.status,
    file_folder: {
      _id: file.documentId,
      entity: file.entity,
      document_title: String(folder?.record.document_title ?? ""),
    },
    file_attached_to: String(folder?.record.document_title ?? ""),
    file_uploaded_by: file.createdBy?.name ?? "",
    created_date: file.createdAt,
    created_by: { user_full_name: file.createdBy?.name ?? "" },
    read_only: true,
    box_config: structuredClone(FILE_BOX_CONFIG),
  };
}

export const fileRoutes: Record<string, Route> = {
  "api/filesFetch": filesFetch,
  "api/fileMove": fileMove,
};
