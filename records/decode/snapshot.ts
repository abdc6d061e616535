// The answer of `api/snapshotFetch`: a record in a saved (or its current)
// state, its differences from the state before, and the neighbouring
// snapshots.

import {
  asRecord,
  idText,
  nonEmptyString,
  stringOf,
  type JsonObject,
} from "../../client/decode/json.ts";
import type { BoxConfig, DocRecord } from "../workspace/types.ts";

/** Field path (or tab value) to a status: `added`, `removed` or `changed`. */
export type StatusMap = Record<string, string>;

export interface SnapshotAnswer {
  /** The record in that state; null when the answer has none. */
  data: DocRecord | null;
  /** Differences from the previous state; null when the answer has none. */
  diff: StatusMap | null;
  /** Statuses of the tabs; empty when the answer has none. */
  arraySummaries: StatusMap;
  boxConfig: BoxConfig | null;
  /** Not empty when present. */
  entity: string | undefined;
  /** When the snapshot was taken; null for the current state. */
  createdDate: string | null;
  /** Who saved it (a user record); null for snapshots the system took. */
  createdBy: JsonObject | null;
  /** Ids of the next older and newer snapshots, as text. */
  olderId: string | null;
  newerId: string | null;
}

/** The entries of an object whose values are texts; null when it is no object. */
function statusMapOf(value: unknown): StatusMap | null {
  const given = asRecord(value);
  if (given === null) return null;
  const statuses: StatusMap = {};
  for (const [key, status] of Object.entries(given)) {
    if (typeof status === "string") statuses[key] = status;
  }
  return statuses;
}

/** The answer; null when it is no object. */
export function readSnapshotAnswer(answer: unknown): SnapshotAnswer | null {
  const a = asRecord(answer);
  if (a === null) return null;
  return {
    data: asRecord(a.data),
    diff: statusMapOf(a.diff),
    arraySummaries: statusMapOf(a.array_summaries) ?? {},
    boxConfig: asRecord(a.box_config),
    entity: nonEmptyString(a.entity),
    createdDate: stringOf(a.created_date) ?? null,
    createdBy: asRecord(a.created_by),
    olderId: idText(a.older_id),
    newerId: idText(a.newer_id),
  };
}
