// Every tool of the window drawer. The frame finds a tool here by its key.

import { notesTool } from "./notes/NotesTool.tsx";
import { snapshotsTool } from "./snapshots/SnapshotsTool.tsx";
import type { ToolEntry, ToolKey } from "./windows/tools.ts";

export const TOOLS: readonly ToolEntry[] = [notesTool, snapshotsTool];

export function toolOf(key: ToolKey): ToolEntry | undefined {
  return TOOLS.find((tool) => tool.key === key);
}
