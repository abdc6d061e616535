// The collab subsystem as others see it: everything another subsystem or the
// application imports from collab/ is exported here. Modules inside collab/
// import each other directly, never through this file.

export { WindowLayer } from "./windows/WindowLayer.tsx";
