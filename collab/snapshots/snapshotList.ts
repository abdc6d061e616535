// The answer of `api/snapshotsFetch`: one page of a record's snapshots,
// newest first.

import { asRecord, idText, recordsOf, stringOf } from "../../client/decode/json.ts";
import type { PageAnswer } from "../notes/pagedList.ts";

export interface SnapshotEntry {
  id: string;
  createdDate: string | null;
  createdBy: unknown;
}

function whole(value: unknown, atLeast: number): number | null {
  return typeof value === "number" && Number.isInteger(value) && value >= atLeast ? value : null;
}

/** A page of entries; entries without an id are left out. */
export function readSnapshotPage(answer: unknown, asked: number): PageAnswer<SnapshotEntry> {
  const a = asRecord(answer);
  return {
    items: recordsOf(a?.snapshot_docs).flatMap((entry) => {
      const id = idText(entry._id);
      if (id === null) return [];
      return [
        { id, createdDate: stringOf(entry.created_date) ?? null, createdBy: entry.created_by },
      ];
    }),
    page: whole(a?.snapshot_page, 0) ?? asked,
    pages: whole(a?.snapshot_pages, 1) ?? 1,
  };
}
