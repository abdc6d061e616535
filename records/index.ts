// The entry of the records subsystem for the others. The window frame
// (collab) enters here, and the lookup's docks (records/lookup) enter collab:
// nothing exported here may import records/lookup, or the two would import
// each other.

export type { BoxConfigCtx, SaveCtx, WindowController } from "./document/windowController.ts";
export { WindowDocument } from "./document/WindowDocument.tsx";
export { windowTitle } from "./decode/recordTitle.ts";
export type {
  DockCapacity,
  DockEntry,
  DockSide,
  FloatWindow,
  WindowPosition,
} from "./placement/types.ts";
export { useWorkSpaceActions, useWorkSpaceState } from "./placement/WorkSpaceProvider.tsx";
export { createWorkspaceRegistry, type WorkspaceRegistry } from "./workspace/registry.ts";
export {
  useWorkspaceRegistry,
  WorkspaceRegistryProvider,
} from "./workspace/WorkspaceRegistryProvider.tsx";
