// Snapshot windows from `api/snapshotFetch` answers: a stored snapshot of a
// record, or the live comparison of its current state with the last one.

import type { OpenWindowOptions } from "./types.ts";

export const LIVE_SNAPSHOT_ERROR = "[openLiveSnapshotWindow]";
export const STORED_SNAPSHOT_ERROR = "[openSnapshotWindow]";

export interface SnapshotWindow {
  payload: Record<string, unknown>;
  options: OpenWindowOptions;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** An id as text; null when absent or not an id. */
function idText(value: unknown): string | null {
  if (typeof value === "number") return String(value);
  return typeof value === "string" && value !== "" ? value : null;
}

function answerRecord(answer: unknown): Record<string, unknown> {
  if (!isRecord(answer)) throw new Error("the snapshot answer is not an object");
  return answer;
}

function documentTitle(data: unknown): string {
  const title = isRecord(data) ? data.document_title : undefined;
  return typeof title === "string" || typeof title === "number" ? String(title) : "";
}

function basePayload(answer: Record<string, unknown>) {
  return {
    data: answer.data,
    diff: answer.diff,
    array_summaries: isRecord(answer.array_summaries) ? answer.array_summaries : {},
    box_config: answer.box_config,
  };
}

/** The window of a document's current state against its last snapshot. */
export function liveSnapshotWindow(
  given: unknown,
  documentId: string | number,
  entity: string,
): SnapshotWindow {
  const answer = answerRecord(given);
  const id = String(documentId);
  return {
    payload: {
      ...basePayload(answer),
      entity: typeof answer.entity === "string" && answer.entity !== "" ? answer.entity : entity,
      snapshotId: `live-${id}`,
      snapshotDate: null,
      createdBy: null,
      olderSnapshotId: idText(answer.older_id),
      newerSnapshotId: null,
    },
    options: {
      id: `snapshot-live-${id}`,
      kind: "snapshot",
      title: `NOW :: ${documentTitle(answer.data)}`,
      readonly: true,
    },
  };
}

/** The window of one stored snapshot. */
export function storedSnapshotWindow(given: unknown, snapshotId: string | number): SnapshotWindow {
  const answer = answerRecord(given);
  const id = String(snapshotId);
  return {
    payload: {
      ...basePayload(answer),
      entity: answer.entity,
      snapshotId: id,
      snapshotDate: answer.created_date,
      createdBy: answer.created_by ?? null,
      olderSnapshotId: idText(answer.older_id),
      newerSnapshotId: idText(answer.newer_id),
    },
    options: {
      id: `snapshot-${id}`,
      kind: "snapshot",
      title: `SNAP :: ${documentTitle(answer.data)}`,
      readonly: true,
    },
  };
}
