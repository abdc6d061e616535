// Snapshot windows from `api/snapshotFetch` answers: a stored snapshot of a
// record, or the live comparison of its current state with the last one.

import { textOf } from "../../client/decode/json.ts";
import { readSnapshotAnswer, type SnapshotAnswer } from "../decode/snapshot.ts";
import type { OpenWindowOptions } from "./types.ts";

export const LIVE_SNAPSHOT_ERROR = "[openLiveSnapshotWindow]";
export const STORED_SNAPSHOT_ERROR = "[openSnapshotWindow]";

export interface SnapshotWindow {
  payload: Record<string, unknown>;
  options: OpenWindowOptions;
}

function answerOf(given: unknown): SnapshotAnswer {
  const answer = readSnapshotAnswer(given);
  if (answer === null) throw new Error("the snapshot answer is not an object");
  return answer;
}

/** The title after the window's prefix: the data's `document_title`, empty when absent. */
function titleText(answer: SnapshotAnswer): string {
  return textOf(answer.data?.document_title) ?? "";
}

function basePayload(answer: SnapshotAnswer) {
  return {
    data: answer.data,
    diff: answer.diff,
    array_summaries: answer.arraySummaries,
    box_config: answer.boxConfig,
  };
}

/** The window of a document's current state against its last snapshot. */
export function liveSnapshotWindow(
  given: unknown,
  documentId: string | number,
  entity: string,
): SnapshotWindow {
  const answer = answerOf(given);
  const id = String(documentId);
  return {
    payload: {
      ...basePayload(answer),
      entity: answer.entity ?? entity,
      snapshotId: `live-${id}`,
      snapshotDate: null,
      createdBy: null,
      olderSnapshotId: answer.olderId,
      newerSnapshotId: null,
    },
    options: {
      id: `snapshot-live-${id}`,
      kind: "snapshot",
      title: `NOW :: ${titleText(answer)}`,
      readonly: true,
    },
  };
}

/** The window of one stored snapshot. */
export function storedSnapshotWindow(given: unknown, snapshotId: string | number): SnapshotWindow {
  const answer = answerOf(given);
  const id = String(snapshotId);
  return {
    payload: {
      ...basePayload(answer),
      entity: answer.entity,
      snapshotId: id,
      snapshotDate: answer.createdDate,
      createdBy: answer.createdBy,
      olderSnapshotId: answer.olderId,
      newerSnapshotId: answer.newerId,
    },
    options: {
      id: `snapshot-${id}`,
      kind: "snapshot",
      title: `SNAP :: ${titleText(answer)}`,
      readonly: true,
    },
  };
}
