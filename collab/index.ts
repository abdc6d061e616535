// The collab subsystem as others see it: everything another subsystem or the
// application imports from collab/ is exported here. Modules inside collab/
// import each other directly, never through this file.

export { WindowFrame, type FrameContent } from "./windows/WindowFrame.tsx";
export { WindowLayer } from "./windows/WindowLayer.tsx";
export {
  createDropTargetRegistry,
  DROP_HOVER,
  type DesktopFile,
  type DropTargetElement,
  type DropTargetRegistry,
  type FileDropHandler,
} from "./drag/dropTargets.ts";
export {
  createLotDrag,
  ghostLines,
  type DragSurface,
  type LotDragController,
  type LotDragStart,
} from "./drag/lotDrag.ts";
export { DROP_PATHS_EVENT, installDesktopDrops } from "./drag/desktopDrop.ts";
export {
  DropTargetsProvider,
  LotDragProvider,
  useDropTargets,
  useLotDrag,
  useOptionalLotDrag,
  type LotDrag,
} from "./drag/DragContext.tsx";
export { ZoneTree, type ZoneTreeProps } from "./zones/ZoneTree.tsx";
export { createLastNotes, type LastNotes } from "./notes/lastNotes.ts";
export { LastNotesProvider } from "./notes/LastNotesProvider.tsx";
export { createTaskSaves, type TaskSaves } from "./tasks/taskSaves.ts";
export { TaskSavesProvider } from "./tasks/TaskSavesProvider.tsx";
