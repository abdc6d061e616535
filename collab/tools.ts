// Every tool of the window drawer. The frame finds a tool here by its key.

import type { ToolEntry, ToolKey } from "./windows/tools.ts";

export const TOOLS: readonly ToolEntry[] = [];

export function toolOf(key: ToolKey): ToolEntry | undefined {
  return TOOLS.find((tool) => tool.key === key);
}
