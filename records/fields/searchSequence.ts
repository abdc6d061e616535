// Searches overlap: a slow answer to an earlier query must never replace the
// hits of a later one. Each search started gets the next number; an answer is
// shown only while its search is still the latest, and a pick (or a cleared
// box) makes every search in flight stale.

export interface SearchSequence {
  /** Starts a search; the returned check tells whether it is still the latest. */
  start(): () => boolean;
  /** Makes every search in flight stale (after a pick, a clear or an unmount). */
  cancel(): void;
}

export function createSearchSequence(): SearchSequence {
  let latest = 0;
  return {
    start() {
      const mine = ++latest;
      return () => mine === latest;
    },
    cancel() {
      latest++;
    },
  };
}
