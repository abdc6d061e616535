// The settings overlay as the shells show it: it looks for an update each
// time it opens, offers it in its "Update Available" row, and shows the
// install's progress overlay above itself. While that overlay shows, the
// settings overlay stays: Escape closes nothing until the install has ended.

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

const stayOpen = () => undefined;

export function UpdatingSettingsOverlay({
  updateHost = hostUpdate,
  onClose,
  ...props
}: UpdatingSettingsOverlayProps) {
  const offer = useUpdateOffer(updateHost);
  return (
    <>
      <SettingsOverlay
        {...props}
        onClose={offer.overlay ? stayOpen : onClose}
        update={updateRow(offer)}
      />
      <UpdateProgressOverlay offer={offer} />
    </>
  );
}
