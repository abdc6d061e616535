// Every tool of the window drawer. The frame finds a tool here by its key.

import { createElement } from "react";
import { filesTool } from "./files/FilesTool.tsx";
import { flagsTool } from "./flags/FlagsTool.tsx";
import { GraphTool } from "./graph/GraphTool.tsx";
import { notesTool } from "./notes/NotesTool.tsx";
import { shareTool } from "./sharing/ShareTool.tsx";
import { snapshotsTool } from "./snapshots/SnapshotsTool.tsx";
import { tasksTool } from "./tasks/TasksTool.tsx";
import type { ToolEntry, ToolKey } from "./windows/tools.ts";

export const TOOLS: readonly ToolEntry[] = [
  notesTool,
  snapshotsTool,
  filesTool,
  tasksTool,
  { key: "graph", side: "left", render: (context) => createElement(GraphTool, { context }) },
  shareTool,
  flagsTool,
];

export function toolOf(key: ToolKey): ToolEntry | undefined {
  return TOOLS.find((tool) => tool.key === key);
}
