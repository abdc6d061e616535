// The update host over the bridge client: the updater's check and
// download-and-install with a progress channel, and the process restart.

import { invoke, openChannel } from "../host/index.ts";
import type { DownloadEvent, UpdateHost, UpdateObject } from "./updateFlow.ts";

export const hostUpdate: UpdateHost = {
  async check() {
    const answer = await invoke("plugin:updater|check");
    return (answer ?? null) as UpdateObject | null;
  },
  async downloadAndInstall(update, onEvent) {
    const channel = await openChannel((message) => {
      onEvent(message as DownloadEvent);
    });
    try {
      await invoke("plugin:updater|download_and_install", { rid: update.rid, onEvent: channel.id });
    } finally {
      await channel.close();
    }
  },
  async savePackage(update) {
    return invoke("plugin:updater|save_package", { rid: update.rid });
  },
  async restart() {
    await invoke("plugin:process|restart");
  },
};
