// Remote support: the session with the central support service (a plain
// store made with the signed-in session), its React adapter, and the shell's
// buttons and pointer markers.

export {
  createSupportStore,
  type SupportStore,
  type SupportStoreDeps,
  type SupportView,
} from "./session/supportStore.ts";
export { browserSupportSources, type SupportSources } from "./session/browserSupport.ts";
export { machineIdOf } from "./session/machineId.ts";
export {
  SupportProvider,
  useOptionalSupport,
  useOptionalSupportStore,
  useSupport,
  useSupportOf,
} from "./session/SupportProvider.tsx";
export { PointerMarkers } from "./shell/PointerMarkers.tsx";
export { SupportButtons } from "./shell/SupportButtons.tsx";
