// The entry of the collab subsystem for the others.

export { WindowFrame, type FrameContent } from "./windows/WindowFrame.tsx";
export { WindowLayer } from "./windows/WindowLayer.tsx";
