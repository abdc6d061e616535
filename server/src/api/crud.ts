import type { Session } from "../auth/tokens";
import { isEntityName, type EntityName } from "../db/entities";
import { MAX_PAGE_SIZE, type StoredRecord } from "../db/records";
import type { JsonObject } from "../http/body";
import { HttpError } from "../http/errors";
import { requireString } from "../http/fields";
import type { Route, Services } from "../http/routes";
import { diffRecords, topLevelPatch } from "../records/diff";
import { boxConfig } from "../records/layouts";
import { presentDocument, presentRecord } from "../records/present";
import { checkTemplate, newId } from "../records/save";
import { revisionOf, SCHEMAS } from "../records/schema";
import { prepareVersionedSave } from "../records/versions";
import { FILE_ENTITY, presentFileRecord } from "./files";
import { syncFlags } from "./flags";
import { announceZoneTree, changesZoneTree } from "./zones";

function requireEntity(body: JsonObject): EntityName {
  const entity = requireString(body, "entity");
  if (!isEntityName(entity)) throw HttpError.badRequest(`Unknown entity: ${entity}`);
  return entity;
}

/** Staff records are the organisation's own people: only admins and managers change them. */
function requireWriteRight(session: Session, entity: EntityName): void {
  if (entity === "staff" && session.user.role === "staff") {
    throw HttpError.badRequest("Only admins and managers can change staff records");
  }
}

/** An optional object field of the body; absent or null gives an empty object. */
function objectField(body: JsonObject, name: string): Record<string, unknown> {
  const value = body[name];
  if (value === undefined || value === null) return {};
  if (typeof value !== "object" || Array.isArray(value)) {
    throw HttpError.badRequest(`Field ${name} must be an object`);
  }
  return value as Record<string, unknown>;
}

/**
 * Text that is equal for equal templates: keys in order, and list rows
 * without the fresh ids each check gives them.
 */
function templateIdentity(template: Record<string, unknown>): string {
  return JSON.stringify(
    Object.keys(template)
      .sort()
      .map((key) => {
        const value = template[key];
        return [
          key,
          Array.isArray(value)
            ? value.map((row: Record<string, unknown>) => ({ ...row, _id: undefined }))
            : value,
        ];
      }),
  );
}

/** Counts toward the flag counter: flagged and not removed. */
function countsAsFlagged(record: StoredRecord): boolean {
  return record.document_flagged === true && record.inactive !== true;
}

const crudFetch: Route = {
  access: "signedIn",
  handle: ({ body, services }) => {
    const id = requireString(body, "document_id");
    if (body.entity === FILE_ENTITY) return presentFileRecord(services, id);
    const entity = requireEntity(body);
    const record = services.records.get(entity, id);
    if (record === undefined) throw HttpError.notFound(`No ${entity} record with id ${id}`);
    return { ...presentDocument(services.records, entity, record), box_config: boxConfig(entity) };
  },
};

const crudFetchId: Route = {
  access: "signedIn",
  handle: ({ body, session, services }) => {
    const entity = requireEntity(body);
    const sent = objectField(body, "document");
    const { records } = services;

    if (typeof sent._id === "string" && sent._id !== "") {
      const existing = records.get(entity, sent._id);
      if (existing === undefined)
        throw HttpError.notFound(`No ${entity} record with id ${sent._id}`);
      return { document_id: existing._id, document: presentRecord(records, entity, existing) };
    }

    requireWriteRight(session, entity);
    const template = checkTemplate(records, entity, sent);
    // The same user asking again for the same new record (a double click, a
    // retry) gets the one already made rather than another empty record.
    const templateKey = templateIdentity(template);
    const reused = records.findTemp(entity, session.user.id, templateKey);
    if (reused !== undefined) {
      return { document_id: reused._id, document: presentRecord(records, entity, reused) };
    }

    const now = services.now();
    const stamp = now.toISOString();
    const schema = SCHEMAS[entity];
    const created = services.transaction(() => {
      const record: StoredRecord = {
        _id: newId(),
        document_number: records.nextNumber(entity, schema.numberPrefix),
        inactive: false,
        ...schema.defaults(now),
        ...template,
        temp: true,
        temp_template: templateKey,
        created_at: stamp,
        updated_at: stamp,
        created_by: session.user.id,
      };
      if (entity === "order") record.order_number = record.document_number;
      record.document_title = schema.title(record, (refEntity, refId) =>
        typeof refId === "string"
          ? String(records.get(refEntity, refId)?.document_title ?? "")
          : "",
      );
      records.insert(entity, record, stamp);
      return record;
    });
    return { document_id: created._id, document: presentRecord(records, entity, created) };
  },
};

const crudEdit: Route = {
  access: "signedIn",
  handle: ({ body, session, services, socketId }) => {
    const sent = objectField(body, "document");
    if (typeof sent._id !== "string" || sent._id === "") {
      throw HttpError.badRequest("Missing field: document._id");
    }
    const id = sent._id;
    if (body.entity === FILE_ENTITY || services.files.store.get(id) !== undefined) {
      throw HttpError.badRequest("A file record cannot be changed");
    }
    const now = services.now();
    // Read, merge and write in one transaction: no other save can come between.
    const saved = services.transaction(() => {
      const found = services.records.locate(id);
      if (found === undefined) throw HttpError.notFound(`No record with id ${id}`);
      const { entity, record: stored } = found;
      if (body.entity !== undefined && body.entity !== entity) {
        throw HttpError.badRequest(`Record ${id} is a ${entity}, not a ${String(body.entity)}`);
      }
      requireWriteRight(session, entity);

      const { records } = services;
      const next = prepareVersionedSave(services, entity, stored, sent, session.user.id, now);
      const changes = topLevelPatch(stored, next);
      delete changes.updated_at;
      delete changes.updated_by;
      if (stored.temp !== true && Object.keys(changes).length === 0) {
        // Nothing to store: keep no snapshot, push nothing.
        return { entity, stored, next: undefined, retitled: undefined };
      }
      if (stored.temp !== true) keepSnapshot(services, session, entity, stored, now);
      next.document_revision = revisionOf(stored) + 1;
      records.replace(entity, next, now.toISOString());
      syncFlags(services, entity, stored, next, session.user, now);
      // Records whose titles hold this one's change with it, in the same
      // transaction, so the search index never shows the old name.
      const retitled =
        stored.document_title !== next.document_title
          ? retitleDependents(services, entity, next._id)
          : [];
      return { entity, stored, next, retitled };
    });
    const { entity, stored, next } = saved;
    if (next === undefined) {
      return { document: presentDocument(services.records, entity, stored) };
    }
    const wasTemp = stored.temp === true;

    const before = presentDocument(services.records, entity, stored);
    const after = presentDocument(services.records, entity, next);
    announceSave(
      services,
      { tokenHash: session.tokenHash, socketId },
      entity,
      before,
      after,
      wasTemp,
    );
    announceRetitled(services, saved.retitled ?? []);
    if (entity === "zone" && changesZoneTree(stored, next)) announceZoneTree(services);
    if (countsAsFlagged(stored) !== countsAsFlagged(next)) {
      services.org.flagChanged(next._id, countsAsFlagged(next));
    }
    return { document: after };
  },
};

/** Keeps `stored` (the state a save replaces) as the record's newest snapshot. */
function keepSnapshot(
  services: Services,
  session: Session,
  entity: EntityName,
  stored: StoredRecord,
  now: Date,
): void {
  const older = services.snapshots.newest(stored._id);
  services.snapshots.insert({
    id: newId(),
    entity,
    documentId: stored._id,
    record: stored,
    // The first snapshot has no older state to differ from.
    diff: older === undefined ? {} : diffRecords(older.record, stored),
    createdAt: now.toISOString(),
    createdBy: { id: session.user.id, name: session.user.name },
  });
}

/**
 * Tells every client about a save: the refreshed row to everyone (lookups
 * showing it), and the changed fields as server truth to every other client
 * (open windows of the record). The saver already has the record from the
 * answer.
 */
function announceSave(
  services: Services,
  origin: { tokenHash: string; socketId: string | undefined },
  entity: EntityName,
  before: StoredRecord,
  after: StoredRecord,
  wasTemp: boolean,
): void {
  const { realtime } = services;
  const row = { ...after };
  for (const name of Object.keys(SCHEMAS[entity].related ?? {})) delete row[name];
  realtime.emitToAll("emitWorkspaceRefresh", { entity, dataDoc: row, newDocument: wasTemp });
  const patch = topLevelPatch(before, after);
  if (Object.keys(patch).length > 0) {
    realtime.emitToOthers(
      { tokenHash: origin.tokenHash, ...(origin.socketId ? { socketId: origin.socketId } : {}) },
      "emitWorkspacePatch",
      { workspaceId: after._id, patch, dirty: false },
    );
  }
}

/** Entities whose titles name another record: an order's title holds its company's. */
const TITLE_DEPENDENTS: Partial<Record<EntityName, { entity: EntityName; field: string }>> = {
  company: { entity: "order", field: "order_company" },
};

/**
 * After a record's title changed, gives the records whose titles name it
 * their new titles and returns them. Nobody edited them, so no snapshot is
 * kept. REQUIRES: an open transaction (the save's).
 */
function retitleDependents(
  services: Services,
  entity: EntityName,
  id: string,
): { entity: EntityName; record: StoredRecord }[] {
  const dependent = TITLE_DEPENDENTS[entity];
  if (dependent === undefined) return [];
  const { records } = services;
  const schema = SCHEMAS[dependent.entity];
  const refTitle = (refEntity: EntityName, refId: unknown) =>
    typeof refId === "string" ? String(records.get(refEntity, refId)?.document_title ?? "") : "";
  const changed: { entity: EntityName; record: StoredRecord }[] = [];
  for (let offset = 0; ; offset += MAX_PAGE_SIZE) {
    const page = records.find(dependent.entity, {
      filters: [{ field: dependent.field, op: "eq", value: id }],
      limit: MAX_PAGE_SIZE,
      offset,
      includeTemp: true,
    });
    for (const record of page.rows) {
      const title = schema.title(record, refTitle);
      if (title === record.document_title) continue;
      const retitled = { ...record, document_title: title };
      records.replace(dependent.entity, retitled, String(record.updated_at ?? ""));
      changed.push({ entity: dependent.entity, record: retitled });
    }
    if (page.rows.length < MAX_PAGE_SIZE) break;
  }
  return changed;
}

/** Tells every client about retitled records (their rows and open windows) as server truth. */
function announceRetitled(
  services: Services,
  retitled: readonly { entity: EntityName; record: StoredRecord }[],
): void {
  const { records, realtime } = services;
  for (const { entity, record } of retitled) {
    realtime.emitToAll("emitWorkspaceRefresh", {
      entity,
      dataDoc: presentRecord(records, entity, record),
      newDocument: false,
    });
    realtime.emitToAll("emitWorkspacePatch", {
      workspaceId: record._id,
      patch: { document_title: record.document_title },
      dirty: false,
    });
  }
}

export const crudRoutes: Record<string, Route> = {
  "api/crudFetch": crudFetch,
  "api/crudFetchId": crudFetchId,
  "api/crudEdit": crudEdit,
};
