// Channels: a stream of messages from the host to the page for the life of
// one command (the updater's download progress). The page opens a channel,
// passes its id to the command (as `onEvent`), and the host emits each message
// as the host event "channel:<id>".

import type { HostEvent, Unlisten } from "./index.ts";

export interface Channel {
  /** The id to pass to the command. */
  id: number;
  /** Stops delivery; safe to call more than once. */
  close: Unlisten;
}

type Listen = (event: string, handler: (e: HostEvent) => void) => Promise<Unlisten>;

/** Builds `openChannel` over a host client's `listen`. */
export function createChannelOpener(listen: Listen, random: () => number = Math.random) {
  let next = Math.floor(random() * 2 ** 30);
  return async function openChannel(onMessage: (message: unknown) => void): Promise<Channel> {
    // Random start: a listener left in the host by an earlier page load never matches.
    const id = ++next;
    const close = await listen(`channel:${id}`, (e) => {
      onMessage(e.payload);
    });
    return { id, close };
  };
}
