// The settings overlay as the shells show it: it looks for an update each
// time it opens, offers it in its "Update Available" row, and shows the
// install's progress overlay above itself.

import {
  hostUpdate,
  UpdateProgressOverlay,
  updateRow,
  useUpdateOffer,
  type UpdateHost,
} from "../../client/update/index.ts";
import { SettingsOverlay, type SettingsOverlayProps } from "./SettingsOverlay.tsx";

export interface UpdatingSettingsOverlayProps extends Omit<SettingsOverlayProps, "update"> {
  updateHost?: UpdateHost;
}

export function UpdatingSettingsOverlay({
  updateHost = hostUpdate,
  ...props
}: UpdatingSettingsOverlayProps) {
  const offer = useUpdateOffer(updateHost);
  return (
    <>
      <SettingsOverlay {...props} update={updateRow(offer)} />
      <UpdateProgressOverlay offer={offer} />
    </>
  );
}
