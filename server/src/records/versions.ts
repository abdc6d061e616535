/**
 * Saves that name the version they started from.
 *
 * Every record the server sends carries `document_revision`; a client sends
 * the whole record back on save, revision included. When that revision is
 * older than the stored one, others saved in between: the save is merged
 * field by field against the state it started from (kept as a snapshot)
 * instead of overwriting their changes, and refused with 409 where both
 * changed the same field.
 */
import type { EntityName } from "../db/entities";
import type { RecordStore, StoredRecord } from "../db/records";
import type { SnapshotStore } from "../db/snapshots";
import type { UserStore } from "../db/users";
import { HttpError } from "../http/errors";
import { COUNT_RULE, requireNumber } from "../http/fields";
import { lastChangedBy } from "./changedBy";
import { mergeRecords, same, type Conflict } from "./merge";
import { presentDocument, refSummary } from "./present";
import { prepareSave } from "./save";
import { revisionOf, SCHEMAS } from "./schema";

/**
 * The base revision a saved document names, or undefined when it names
 * none (clients that do not send it save over the stored record as before).
 * Fails with 400 when it is no whole number from 0.
 */
export function baseRevision(sent: Record<string, unknown>): number | undefined {
  const value = sent.document_revision;
  if (value === undefined || value === null) return undefined;
  return requireNumber(value, "document.document_revision", COUNT_RULE);
}

/** The stores a versioned save reads. */
export interface VersionStores {
  records: RecordStore;
  snapshots: SnapshotStore;
  users: UserStore;
}

/** A conflict as a 409 answer carries it. */
export interface PresentedConflict extends Conflict {
  /** Full name of who last changed the field since the base, when known. */
  changed_by?: string;
}

/**
 * The record to store for a save of `sent` over `stored` (see `prepareSave`),
 * taking the save's base revision into account as described above.
 * Fails with 400 for a bad field or a revision the record never had, and with
 * 409 `{ error, conflicts: [{ field, mine, theirs, base, changed_by }], current }` when
 * the save clashes with changes saved since its base, or the record was
 * removed since and this save does not remove it; `current` is the stored
 * record as `api/crudFetch` sends it (without `box_config`).
 */
export function prepareVersionedSave(
  stores: VersionStores,
  entity: EntityName,
  stored: StoredRecord,
  sent: Record<string, unknown>,
  userId: string,
  now: Date,
): StoredRecord {
  const { records, snapshots } = stores;
  const base = baseRevision(sent);
  const current = revisionOf(stored);
  if (base === undefined || base === current) {
    return prepareSave(records, entity, stored, sent, userId, now);
  }
  if (base > current) {
    throw HttpError.badRequest(
      `Field document.document_revision names revision ${base}; this ${entity} is at revision ${current}`,
    );
  }

  const what = `This ${entity}`;
  const kept = snapshots.atRevision(stored._id, base)?.record;
  if (kept === undefined) {
    // The state the save started from is not kept (the first state of a new
    // record is not): every field the save would change counts as a clash.
    const mine = prepareSave(records, entity, stored, sent, userId, now);
    const schema = SCHEMAS[entity];
    const changed = Object.keys(schema.fields).filter(
      (name) => !(schema.computed ?? []).includes(name) && !same(mine[name], stored[name]),
    );
    if (changed.length === 0) return mine;
    throw conflict(
      stores,
      { entity, stored, base, baseKept: false },
      `${what} was saved by someone else since you opened it; reload it and make your changes again`,
      changed.map((field) => ({ field, mine: mine[field], theirs: stored[field], base: null })),
    );
  }

  const mine = prepareSave(records, entity, kept, sent, userId, now);
  const merged = mergeRecords(SCHEMAS[entity], kept, stored, mine);
  switch (merged.kind) {
    case "removed":
      throw conflict(
        stores,
        { entity, stored, base, baseKept: true },
        `${what} was removed by someone else since you opened it`,
        [
          {
            field: "inactive",
            mine: mine.inactive ?? false,
            theirs: true,
            base: kept.inactive ?? false,
          },
        ],
      );
    case "conflict":
      throw conflict(
        stores,
        { entity, stored, base, baseKept: true },
        `${what} was changed by someone else since you opened it: ${merged.conflicts
          .map((c) => c.field)
          .join(", ")}`,
        merged.conflicts,
      );
    case "merged":
      return prepareSave(records, entity, stored, merged.changes, userId, now);
  }
}

/** The record a refused save was for, and the revision it started from. */
interface Refused {
  entity: EntityName;
  stored: StoredRecord;
  base: number;
  /** Whether the state at `base` is kept as a snapshot. */
  baseKept: boolean;
}

function conflict(
  { records, snapshots, users }: VersionStores,
  { entity, stored, base, baseKept }: Refused,
  message: string,
  conflicts: Conflict[],
): HttpError {
  // The states saved since the base, each carrying who saved it.
  const states = [...snapshots.since(stored._id, base).map((s) => s.record), stored];
  const nameOf = (field: string) => {
    const id = lastChangedBy(states, field, baseKept ? "base" : "later");
    return id === undefined ? undefined : users.get(id)?.name;
  };
  return HttpError.conflict(message, {
    conflicts: conflicts.map((c) => presentConflict(records, entity, c, nameOf(c.field))),
    current: presentDocument(records, entity, stored),
  });
}

/**
 * A conflict's values as clients hold them (references as record summaries),
 * with the name of who changed the field when known.
 */
function presentConflict(
  records: RecordStore,
  entity: EntityName,
  c: Conflict,
  changedBy: string | undefined,
): PresentedConflict {
  const fields = SCHEMAS[entity].fields;
  const field = Object.hasOwn(fields, c.field) ? fields[c.field] : undefined;
  const show = (value: unknown) => {
    if (value === undefined) return null;
    if (field?.kind !== "ref" || typeof value !== "string") return value;
    return (
      refSummary(records, field.ref!, value) ?? {
        _id: value,
        document_title: "",
        document_number: "",
      }
    );
  };
  return {
    field: c.field,
    mine: show(c.mine),
    theirs: show(c.theirs),
    base: show(c.base),
    ...(changedBy === undefined || changedBy === "" ? {} : { changed_by: changedBy }),
  };
}
