// A snapshot window's payload, its header tags, and stepping from one state
// to the next older or newer one (the newest snapshot's newer state is the
// record's current state, which has no newer one).

import { asRecord, idText, nonEmptyString, stringOf, textOf } from "../../client/decode/json.ts";
import { readSnapshotAnswer } from "../../records/index.ts";
import { authorOf, takenAt } from "./snapshotText.ts";

export interface SnapshotPayload {
  data: Record<string, unknown> | null;
  diff: Record<string, string> | null;
  arraySummaries: Record<string, string>;
  boxConfig: Record<string, unknown> | null;
  entity: string | null;
  /** None, or `live-` and the record id, for the current state. */
  snapshotId: string | null;
  snapshotDate: string | null;
  createdBy: unknown;
  olderSnapshotId: string | null;
  newerSnapshotId: string | null;
}

function statuses(value: unknown): Record<string, string> | null {
  const given = asRecord(value);
  if (given === null) return null;
  const out: Record<string, string> = {};
  for (const [key, status] of Object.entries(given))
    if (typeof status === "string") out[key] = status;
  return out;
}

/** A snapshot window's payload as the window record holds it. */
export function readSnapshotPayload(payload: Record<string, unknown>): SnapshotPayload {
  return {
    data: asRecord(payload.data),
    diff: statuses(payload.diff),
    arraySummaries: statuses(payload.array_summaries) ?? {},
    boxConfig: asRecord(payload.box_config),
    entity: nonEmptyString(payload.entity) ?? null,
    snapshotId: idText(payload.snapshotId),
    snapshotDate: stringOf(payload.snapshotDate) ?? null,
    createdBy: payload.createdBy ?? null,
    olderSnapshotId: idText(payload.olderSnapshotId),
    newerSnapshotId: idText(payload.newerSnapshotId),
  };
}

/** Whether the window shows the record's current state. */
export function showsCurrent(payload: SnapshotPayload): boolean {
  return payload.snapshotId === null || payload.snapshotId.startsWith("live-");
}

export type StepDirection = "older" | "newer";

/** Where a step goes: a stored snapshot, or the record's current state. */
export type StepTarget = { kind: "snapshot"; id: string } | { kind: "current" };

/** The target of a step; null when there is none (the button is disabled). */
export function stepTarget(payload: SnapshotPayload, direction: StepDirection): StepTarget | null {
  if (direction === "older") {
    return payload.olderSnapshotId === null
      ? null
      : { kind: "snapshot", id: payload.olderSnapshotId };
  }
  if (payload.newerSnapshotId !== null) return { kind: "snapshot", id: payload.newerSnapshotId };
  return showsCurrent(payload) ? null : { kind: "current" };
}

/** The body of `api/snapshotFetch` for a target. */
export function stepRequest(payload: SnapshotPayload, target: StepTarget): Record<string, unknown> {
  if (target.kind === "snapshot") return { snapshot_id: target.id };
  return { document_id: idText(payload.data?._id) ?? "", entity: payload.entity };
}

/** The window's new title and payload after a step to `target` answered. */
export function steppedWindow(
  given: unknown,
  target: StepTarget,
  previous: SnapshotPayload,
): { title: string; payload: Record<string, unknown> } {
  const answer = readSnapshotAnswer(given);
  if (answer === null) throw new Error("the snapshot answer is not an object");
  return {
    title: `SNAP :: ${textOf(answer.data?.document_title) ?? ""}`,
    payload: {
      data: answer.data,
      diff: answer.diff,
      array_summaries: answer.arraySummaries,
      box_config: answer.boxConfig,
      entity: answer.entity ?? previous.entity,
      snapshotId: target.kind === "snapshot" ? target.id : null,
      snapshotDate: answer.createdDate,
      createdBy: answer.createdBy,
      olderSnapshotId: answer.olderId,
      newerSnapshotId: answer.newerId,
    },
  };
}

/** The header's two tags: author and when, or "Since Last Save" and "current". */
export function snapshotTags(payload: SnapshotPayload): [string, string] {
  if (payload.snapshotDate === null) return ["Since Last Save", "current"];
  return [authorOf(payload.createdBy), takenAt(payload.snapshotDate, " ")];
}
