// The records subsystem as other subsystems see it: everything they may
// import from records/ is exported here. Modules inside records/ import each
// other directly, never through this file; app/ may import any module (a
// heavy view it loads with import() must stay out of this file, or every
// importer would carry it on the first screen). The window frame (collab)
// enters here, and the lookup's docks (records/lookup) enter collab: nothing
// exported here may import records/lookup, or the two would import each other.

export { ConfigProvider, useConfigSelector, useConfigStore } from "./config/ConfigProvider.tsx";
export { createConfigStore } from "./config/configStore.ts";
export {
  compileDropRules,
  dropRow,
  dropRulesCompiler,
  dropTabPatch,
  type DropRule,
  type DropRuleBook,
  type DropScope,
} from "./config/dropRules.ts";
export { windowTitle } from "./decode/recordTitle.ts";
export type {
  ActionHandler,
  BoxConfigCtx,
  DocumentAction,
  FlagsCtx,
  GraphRef,
  LinksCtx,
  ReminderCtx,
  SaveCtx,
  SnapshotCtx,
  WindowController,
} from "./document/windowController.ts";
export { WindowDocument } from "./document/WindowDocument.tsx";
export { DatePicker, type DatePickerProps } from "./fields/DatePicker.tsx";
export { MultiSearchBox, type MultiSearchBoxProps } from "./fields/MultiSearchBox.tsx";
export { SearchBox, type SearchBoxProps } from "./fields/SearchBox.tsx";
export { createPlacementStore, type PlacementStore } from "./placement/placementStore.ts";
export type {
  DockCapacity,
  DockEntry,
  DockSide,
  FloatWindow,
  PlacementState,
  WindowPosition,
} from "./placement/types.ts";
export {
  useWorkSpaceActions,
  useWorkSpaceState,
  WorkSpaceProvider,
} from "./placement/WorkSpaceProvider.tsx";
export { createWorkspaceRegistry, type WorkspaceRegistry } from "./workspace/registry.ts";
export { KeepWorkspace } from "./workspace/KeepWorkspace.tsx";
export type { DocRecord, WorkspaceHandle } from "./workspace/types.ts";
export {
  useWorkspaceRegistry,
  WorkspaceRegistryProvider,
} from "./workspace/WorkspaceRegistryProvider.tsx";
export { readSearchHits, type SearchHit } from "./decode/searchHits.ts";
export { readSnapshotAnswer, type SnapshotAnswer } from "./decode/snapshot.ts";
export { deepDifferent } from "./workspace/difference.ts";
export { SuperSearch, type SearchFocus, type SuperSearchProps } from "./search/SuperSearch.tsx";
export type { SearchCommand } from "./search/superSearch.ts";
