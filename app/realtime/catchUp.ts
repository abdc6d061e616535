// What the session does when the realtime channel comes back after it was
// lost: pushes sent meanwhile never arrived, so every open record is fetched
// again and merged under its unsaved edits, and the visible lookup and the
// counters are loaded again. The lock map and the flag count need nothing:
// the server sends them to every socket that joins.

import type { ConnectionStatus } from "../../client/realtime/channel.ts";
import type { ConfigStore } from "../../records/config/configStore.ts";
import { readUserConfig } from "../../records/decode/lookup.ts";
import type { WorkspaceRegistry } from "../../records/workspace/registry.ts";

export interface StatusSource {
  status: () => ConnectionStatus;
  subscribe: (listener: () => void) => () => void;
}

/**
 * Calls `onReconnect` each time the channel is connected again after having
 * been connected and lost; never for the first connection. Returns the
 * removal.
 */
export function followReconnects(channel: StatusSource, onReconnect: () => void): () => void {
  let connectedBefore = channel.status() === "connected";
  let lost = false;
  return channel.subscribe(() => {
    if (channel.status() === "connected") {
      const again = connectedBefore && lost;
      connectedBefore = true;
      lost = false;
      if (again) onReconnect();
    } else if (connectedBefore) {
      lost = true;
    }
  });
}

export interface CatchUpTargets {
  registry: Pick<WorkspaceRegistry, "catchUp">;
  config: Pick<ConfigStore, "getState" | "setLookup" | "setLinkCount" | "setReminderCount">;
  postFetch: (path: string, body?: unknown) => Promise<unknown>;
  log?: ((prefix: string, error: unknown) => void) | undefined;
}

export const CATCH_UP_ERROR = "Catching up after reconnect failed:";

/** Fetches the open records, the visible lookup and the counters again. Never rejects. */
export async function catchUp(targets: CatchUpTargets): Promise<void> {
  const log =
    targets.log ??
    ((prefix, error) => {
      console.error(prefix, error);
    });
  const { lookupDoc } = targets.config.getState();
  const lookup =
    typeof lookupDoc.lookup_entity === "string" && lookupDoc.lookup_entity !== ""
      ? targets.config.setLookup(lookupDoc)
      : Promise.resolve();
  const counters = (async () => {
    const config = readUserConfig(await targets.postFetch("api/userConfig", {}));
    targets.config.setLinkCount(config.linkCount);
    targets.config.setReminderCount(config.reminderCount);
  })();
  const results = await Promise.allSettled([targets.registry.catchUp(), lookup, counters]);
  for (const result of results) {
    if (result.status === "rejected") log(CATCH_UP_ERROR, result.reason);
  }
}
