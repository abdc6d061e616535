// A record's lock as the current user sees it, and the tools menu it gives.
// The server holds the locks and pushes the whole map; the client only asks
// to toggle one and draws what the map says.

import { idText, nonEmptyString } from "../../client/decode/json.ts";
import type { ToolKey } from "./tools.ts";

export type LockState = { held: "none" } | { held: "me" } | { held: "other"; holder: string };

/** The lock state of a record from its entry in the pushed map (undefined: no entry). */
export function lockStateOf(entry: unknown, currentUserId: string | null): LockState {
  if (entry === undefined) return { held: "none" };
  const fields =
    entry !== null && typeof entry === "object" ? (entry as Record<string, unknown>) : {};
  const holderId = idText(fields.user_id);
  if (holderId !== null && currentUserId !== null && holderId === currentUserId)
    return { held: "me" };
  return { held: "other", holder: nonEmptyString(fields.user_full_name) ?? "" };
}

export type ToolMenuKey =
  Extract<ToolKey, "snapshots" | "graph" | "flags" | "links"> | "lock" | "unlock";

export interface ToolMenuEntry {
  key: ToolMenuKey;
  label: string;
}

const TOOL_ENTRIES: readonly ToolMenuEntry[] = [
  { key: "snapshots", label: "Snapshots" },
  { key: "graph", label: "Graph" },
  { key: "flags", label: "Flags" },
  { key: "links", label: "Share" },
];

/**
 * The tools menu: the tools, then "Lock" when nobody holds the lock and the
 * record can be changed (a read-only record such as an attached file takes no
 * lock), "Unlock" when I hold it, neither otherwise.
 */
export function toolMenuEntries(lock: LockState, changeable = true): ToolMenuEntry[] {
  if (lock.held === "none") {
    return changeable ? [...TOOL_ENTRIES, { key: "lock", label: "Lock" }] : [...TOOL_ENTRIES];
  }
  if (lock.held === "me") return [...TOOL_ENTRIES, { key: "unlock", label: "Unlock" }];
  return [...TOOL_ENTRIES];
}
