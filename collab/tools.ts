// Every tool of the window drawer. The frame finds a tool here by its key.

import { createElement } from "react";
import { GraphTool } from "./graph/GraphTool.tsx";
import { notesTool } from "./notes/NotesTool.tsx";
import { snapshotsTool } from "./snapshots/SnapshotsTool.tsx";
import { tasksTool } from "./tasks/TasksTool.tsx";
import type { ToolEntry, ToolKey } from "./windows/tools.ts";

export const TOOLS: readonly ToolEntry[] = [
  notesTool,
  snapshotsTool,
  tasksTool,
  { key: "graph", side: "left", render: (context) => createElement(GraphTool, { context }) },
];

export function toolOf(key: ToolKey): ToolEntry | undefined {
  return TOOLS.find((tool) => tool.key === key);
}
