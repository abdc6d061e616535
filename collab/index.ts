// The collab subsystem as others see it: everything another subsystem or the
// application imports from collab/ is exported here. Modules inside collab/
// import each other directly, never through this file.

export { WindowFrame, type FrameContent } from "./windows/WindowFrame.tsx";
export { WindowLayer } from "./windows/WindowLayer.tsx";
