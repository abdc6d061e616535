// The records subsystem as other subsystems see it: everything they may
// import from records/ is exported here. Modules inside records/ import each
// other directly, never through this file; app/ may import any module (a
// heavy view it loads with import() must stay out of this file, or every
// importer would carry it on the first screen).

export { ConfigProvider } from "./config/ConfigProvider.tsx";
export { createConfigStore } from "./config/configStore.ts";
export { SaveButton } from "./document/SaveButton.tsx";
export { useWindowFrame } from "./document/useWindowFrame.ts";
export { WindowDocument } from "./document/WindowDocument.tsx";
export { createPlacementStore, type PlacementStore } from "./placement/placementStore.ts";
export type { DockSide, FloatWindow, WindowPosition } from "./placement/types.ts";
export {
  useWorkSpaceActions,
  useWorkSpaceState,
  WorkSpaceProvider,
} from "./placement/WorkSpaceProvider.tsx";
export { createWorkspaceRegistry } from "./workspace/registry.ts";
export type { DocRecord } from "./workspace/types.ts";
