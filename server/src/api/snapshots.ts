import { isEntityName } from "../db/entities";
import type { StoredRecord } from "../db/records";
import type { Snapshot } from "../db/snapshots";
import { HttpError } from "../http/errors";
import { optionalNumber, PAGE_RULE, requireString } from "../http/fields";
import type { Route } from "../http/routes";
import { arraySummaries, diffRecords, withRemovedRows, type DiffMap } from "../records/diff";
import { boxConfig } from "../records/layouts";
import { presentRecord } from "../records/present";

/** Snapshots per page of the snapshot list. */
export const SNAPSHOT_PAGE_SIZE = 20;

function author(snapshot: Snapshot): { user_full_name: string } | undefined {
  return snapshot.createdBy === undefined ? undefined : { user_full_name: snapshot.createdBy.name };
}

/**
 * `api/snapshotFetch`: a stored state (`snapshot_id`) against the state
 * before it, or the current state (`document_id` and `entity`) against the
 * newest snapshot. Rows the shown state no longer has are put back marked
 * `_snapshot_removed`, so the removals can be shown.
 */
const snapshotFetch: Route = {
  access: "signedIn",
  handle: ({ body, services }) => {
    const { records, snapshots } = services;
    if (body.snapshot_id !== undefined && body.snapshot_id !== null) {
      const id = requireString(body, "snapshot_id");
      const found = snapshots.get(id);
      if (found === undefined) throw HttpError.notFound(`No snapshot with id ${id}`);
      const { snapshot, olderId, newerId } = found;
      const older = olderId === undefined ? undefined : snapshots.get(olderId)?.snapshot;
      const shown: StoredRecord =
        older === undefined
          ? snapshot.record
          : (withRemovedRows(older.record, snapshot.record) as StoredRecord);
      const by = author(snapshot);
      return {
        data: presentRecord(records, snapshot.entity, shown),
        diff: snapshot.diff,
        array_summaries: arraySummaries(snapshot.diff as DiffMap),
        box_config: boxConfig(snapshot.entity),
        entity: snapshot.entity,
        created_date: snapshot.createdAt,
        ...(by === undefined ? {} : { created_by: by }),
        older_id: olderId ?? null,
        newer_id: newerId ?? null,
      };
    }

    const documentId = requireString(body, "document_id");
    const entity = requireString(body, "entity");
    if (!isEntityName(entity)) throw HttpError.badRequest(`Unknown entity: ${entity}`);
    const current = records.get(entity, documentId);
    if (current === undefined)
      throw HttpError.notFound(`No ${entity} record with id ${documentId}`);
    const newest = snapshots.newest(documentId);
    const diff = newest === undefined ? {} : diffRecords(newest.record, current);
    const shown =
      newest === undefined ? current : (withRemovedRows(newest.record, current) as StoredRecord);
    return {
      data: presentRecord(records, entity, shown),
      diff,
      array_summaries: arraySummaries(diff),
      box_config: boxConfig(entity),
      entity,
      older_id: newest?.id ?? null,
      newer_id: null,
    };
  },
};

/** `api/snapshotsFetch`: one page of a record's snapshots, newest first. */
const snapshotsFetch: Route = {
  access: "signedIn",
  handle: ({ body, services }) => {
    const documentId = requireString(body, "document_id");
    const page = optionalNumber(body.page, "page", PAGE_RULE, 0);
    const { snapshots, pages } = services.snapshots.page(documentId, page, SNAPSHOT_PAGE_SIZE);
    return {
      snapshot_docs: snapshots.map((s) => {
        const by = author(s);
        return {
          _id: s.id,
          created_date: s.createdAt,
          ...(by === undefined ? {} : { created_by: by }),
        };
      }),
      snapshot_page: page,
      snapshot_pages: pages,
    };
  },
};

export const snapshotRoutes: Record<string, Route> = {
  "api/snapshotFetch": snapshotFetch,
  "api/snapshotsFetch": snapshotsFetch,
};
