// The self-update offer: checks the update feed when a view that offers it
// appears, shows the offer, installs it with a progress overlay and restarts.
//
// Used by the sign-in screen (`UpdateButton`) and the settings overlay
// (`updateRow` for its "Update Available" row). Both render
// `UpdateProgressOverlay` with the offer from `useUpdateOffer`.
export { UpdateButton, UpdateProgressOverlay } from "./UpdateProgressOverlay.tsx";
export { updateRow, useUpdateOffer, type UpdateOffer, type UpdateRow } from "./useUpdateOffer.ts";
export { hostUpdate } from "./hostUpdate.ts";
export type { DownloadEvent, UpdateHost, UpdateObject } from "./updateFlow.ts";
