// Loom items as the tree shows them: which kinds are tables and which are
// containers, the readiness tag, and the listing of one level.

import {
  asRecord,
  idText,
  recordsOf,
  stringOf,
  type JsonObject,
} from "../../client/decode/json.ts";
import type { PostFetch } from "../../client/request/request.ts";

export type LoomItem = JsonObject;

export const INTAKE_ID = "intake";
export const INTAKE_TITLE = "Intake";
export const INTAKE_ITEM: LoomItem = { _id: INTAKE_ID, loom_title: INTAKE_TITLE, loom_code: "" };

const TABLE_KINDS: ReadonlySet<string> = new Set([
  "Table",
  "Dataset",
  "Spreadsheet",
  "DocumentSet",
  "EmailArchive",
  "FileCollection",
  "Archive",
]);

export function itemId(item: LoomItem): string {
  return idText(item._id) ?? "";
}

export function itemTitle(item: LoomItem): string {
  return stringOf(item.loom_title) ?? stringOf(item.zone_title) ?? "";
}

export function itemKind(item: LoomItem): string {
  return stringOf(item.loom_kind) ?? "";
}

export function isTable(item: LoomItem): boolean {
  return TABLE_KINDS.has(itemKind(item));
}

/** Groups and sources: the containers whose detail the view fetches. */
export function isZoneKind(item: LoomItem): boolean {
  const kind = itemKind(item);
  return kind === "Group" || kind === "Source";
}

export interface ReadinessTag {
  text: string;
  className: string;
}

/** The readiness tag of a score; none for a score that is not above 0. */
export function readinessTag(score: unknown): ReadinessTag | null {
  if (typeof score !== "number" || !Number.isFinite(score) || score <= 0) return null;
  const className = score >= 75 ? "os-bg--green" : score >= 50 ? "os-bg--yellow" : "os-bg--red";
  return { text: `${String(score)}%`, className };
}

/**
 * The children of a level of the loom (the top level for null), without
 * unclassified items; the top level ends with the intake item.
 */
export async function listLoomLevel(
  postFetch: PostFetch,
  levelId: string | null,
): Promise<LoomItem[]> {
  const answer = await postFetch(
    "api/loomChildrenFetch",
    levelId === null ? {} : { parentId: levelId },
  );
  const items = recordsOf(asRecord(answer)?.items).filter(
    (item) => itemKind(item) !== "Unclassified",
  );
  return levelId === null ? [...items, INTAKE_ITEM] : items;
}
