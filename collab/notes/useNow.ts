// The time the age texts are measured to, in whole seconds rounded up (so a
// note posted a moment ago is never ahead of it), read again at every render
// and every half minute.

import { useSyncExternalStore } from "react";

const SECOND_MS = 1000;
const REFRESH_MS = 30 * SECOND_MS;

function subscribeClock(listener: () => void): () => void {
  const timer = setInterval(listener, REFRESH_MS);
  return () => {
    clearInterval(timer);
  };
}

function readClock(): number {
  return Math.ceil(Date.now() / SECOND_MS) * SECOND_MS;
}

export function useNow(): number {
  return useSyncExternalStore(subscribeClock, readClock);
}
