// Kept for the dock pane until it calls `windowTitle` of records/decode/recordTitle.ts
// itself; delete this file then.

import { recordTitle } from "../decode/recordTitle.ts";

export function recordTitleOf(answer: unknown): string | null {
  return recordTitle(answer) ?? null;
}
