// The tool drawer of a window: one open tool at a time, in a panel over the
// body (450 px wide but never wider than the pane less 18 px, 420 px high),
// anchored left, or right for notes and tasks. A press on its header closes
// it; the tool itself comes from the tool registry by its key.

import { toolOf } from "../tools.ts";
import { drawerWidth } from "./geometry.ts";
import { TOOL_LABELS, type ToolContext, type ToolKey } from "./tools.ts";

const RIGHT_TOOLS: ReadonlySet<ToolKey> = new Set(["notes", "reminder"]);

export function ToolDrawer({
  tool,
  paneWidth,
  context,
}: {
  tool: ToolKey;
  paneWidth: number | null;
  context: ToolContext;
}) {
  const className = `win__drawer-panel${RIGHT_TOOLS.has(tool) ? " win__drawer-panel--right" : ""}`;
  return (
    <div className={className} data-tool={tool} style={{ width: drawerWidth(paneWidth) }}>
      <div className="win__drawer-header" data-win-action="true" onClick={context.close}>
        <span className="os-tag">{TOOL_LABELS[tool]}</span>
        <span className="win__spacer" />
        <span className="win__drawer-minus" aria-label="Close tool">
          −
        </span>
      </div>
      <div className="win__drawer-body">{toolOf(tool)?.render(context)}</div>
    </div>
  );
}
