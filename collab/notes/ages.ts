// The two age texts of a moment (time since it): the long one of lists and
// the short one of compact previews. Empty text for a value that is no date.

const MINUTE_MS = 60 * 1000;
const HOUR_MS = 60 * MINUTE_MS;
const DAY_MS = 24 * HOUR_MS;

function timeOf(value: unknown): number | null {
  if (value instanceof Date) return Number.isNaN(value.getTime()) ? null : value.getTime();
  if (typeof value !== "string" && typeof value !== "number") return null;
  if (value === "") return null;
  const time = new Date(value).getTime();
  return Number.isNaN(time) ? null : time;
}

/** "Now", "1 min", "12 mins", "3.5 hours", "2.0 days". */
export function longAge(value: unknown, now: number): string {
  const time = timeOf(value);
  if (time === null) return "";
  const since = Math.max(0, now - time);
  const minutes = Math.floor(since / MINUTE_MS);
  if (minutes === 0) return "Now";
  if (minutes === 1) return "1 min";
  if (minutes < 60) return `${minutes} mins`;
  if (since < DAY_MS) return `${(since / HOUR_MS).toFixed(1)} hours`;
  return `${(since / DAY_MS).toFixed(1)} days`;
}

/** "now", "5m", "3h", "2d"; empty for a moment still ahead. */
export function shortAge(value: unknown, now: number): string {
  const time = timeOf(value);
  if (time === null || time > now) return "";
  const since = now - time;
  if (since < MINUTE_MS) return "now";
  if (since < HOUR_MS) return `${Math.floor(since / MINUTE_MS)}m`;
  if (since < DAY_MS) return `${Math.floor(since / HOUR_MS)}h`;
  return `${Math.floor(since / DAY_MS)}d`;
}
