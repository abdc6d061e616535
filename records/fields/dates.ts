// The date rules of the field editors. A date-only value is stored as the
// ISO text (UTC) of 12:00 local time on its day and is always read back by
// its local calendar day, so the day a user picks is the day every view
// shows on that machine. A date with time is read and written in the time
// row's zone through the zone database that Intl.DateTimeFormat carries.

import { canonicalZone } from "./zones.ts";

const DAY_TEXT = /^(\d{4})-(\d{2})-(\d{2})$/;
const DAY_MS = 24 * 60 * 60 * 1000;

const pad = (n: number, width = 2) => String(n).padStart(width, "0");

interface Day {
  year: number;
  month: number;
  date: number;
}

/** The parts of a "YYYY-MM-DD" text, or null when it names no calendar day. */
function parseDay(day: string): Day | null {
  const match = DAY_TEXT.exec(day);
  if (!match) return null;
  const [year, month, date] = [Number(match[1]), Number(match[2]), Number(match[3])];
  // Rejects 31 April or 29 February of a common year: the UTC date rolls over.
  const check = new Date(Date.UTC(year, month - 1, date));
  if (check.getUTCMonth() !== month - 1 || check.getUTCDate() !== date) return null;
  return { year, month, date };
}

function dayText(year: number, month: number, date: number): string {
  return `${pad(year, 4)}-${pad(month)}-${pad(date)}`;
}

/** The ISO text of 12:00 local time on a "YYYY-MM-DD" day; null when it is no day. */
export function dayToIso(day: string): string | null {
  const parts = parseDay(day);
  if (!parts) return null;
  const noon = new Date(parts.year, parts.month - 1, parts.date, 12, 0, 0, 0);
  // Years 0-99 are taken by the Date constructor as 1900-1999.
  noon.setFullYear(parts.year);
  return noon.toISOString();
}

function instantOf(value: unknown): number | null {
  if (typeof value !== "string" && typeof value !== "number" && !(value instanceof Date)) {
    return null;
  }
  if (value === "") return null;
  const time = new Date(value).getTime();
  return Number.isNaN(time) ? null : time;
}

/**
 * The local calendar day ("YYYY-MM-DD") of a date value; a plain day text
 * stays that day. Null when the value is not a date.
 */
export function isoToDay(value: unknown): string | null {
  if (typeof value === "string" && DAY_TEXT.test(value)) {
    return parseDay(value) ? value : null;
  }
  const time = instantOf(value);
  if (time === null) return null;
  const date = new Date(time);
  return dayText(date.getFullYear(), date.getMonth() + 1, date.getDate());
}

const formats = new Map<string, Intl.DateTimeFormat>();

/** The formatter of a zone's wall clock; throws a RangeError for an unknown zone. */
function wallFormat(zone: string): Intl.DateTimeFormat {
  let format = formats.get(zone);
  if (!format) {
    format = new Intl.DateTimeFormat("en-US", {
      timeZone: zone,
      hourCycle: "h23",
      year: "numeric",
      month: "numeric",
      day: "numeric",
      hour: "numeric",
      minute: "numeric",
      second: "numeric",
    });
    formats.set(zone, format);
  }
  return format;
}

/** Z(t): the zone's wall-clock time at instant t, read as if it were UTC. */
function wallClock(time: number, zone: string): number {
  const parts: Record<string, number> = {};
  for (const part of wallFormat(zone).formatToParts(new Date(time))) {
    if (part.type !== "literal") parts[part.type] = Number(part.value);
  }
  const hour = parts.hour === 24 ? 0 : (parts.hour ?? 0);
  const wall = Date.UTC(
    parts.year ?? 0,
    (parts.month ?? 1) - 1,
    parts.day ?? 1,
    hour,
    parts.minute ?? 0,
    parts.second ?? 0,
  );
  return wall + (time - Math.floor(time / 1000) * 1000);
}

/** The zone's offset from UTC at an instant, in milliseconds. */
function offsetAt(time: number, zone: string): number {
  return wallClock(time, zone) - time;
}

/**
 * The instant whose wall clock in `zone` reads `day` at the given time
 * (hour 1-12 with AM/PM); null when the day or the zone is unknown.
 *
 * With W the wall time read as if it were UTC, an instant is W less the
 * zone's offset, G + (W − Z(G)) for a guess G. Clocks change at most once
 * within a day, so the offsets a day before and a day after W are the only
 * candidates: the one whose wall clock reads W back wins; when both do (the
 * repeated hour of a fall-back) the earlier instant wins; when neither does
 * (the skipped hour of a spring-forward) the offset in force before the
 * change applies, so 2:30 AM becomes 3:30 AM daylight time.
 */
export function zonedToIso(
  day: string,
  hour: number,
  minute: number,
  pm: boolean,
  zone: string,
): string | null {
  const parts = parseDay(day);
  if (!parts || !Number.isInteger(hour) || !Number.isInteger(minute)) return null;
  const name = canonicalZone(zone);
  const hour24 = (hour % 12) + (pm ? 12 : 0);
  const wall = Date.UTC(parts.year, parts.month - 1, parts.date, hour24, minute);
  try {
    const before = wall - offsetAt(wall - DAY_MS, name);
    const after = wall - offsetAt(wall + DAY_MS, name);
    const fits = [before, after].filter((time) => wallClock(time, name) === wall);
    const chosen = fits.length > 0 ? Math.min(...fits) : before;
    return new Date(chosen).toISOString();
  } catch {
    return null;
  }
}

interface ZonedParts {
  day: string;
  hour: number;
  minute: number;
  pm: boolean;
}

/** A date value read on the wall clock of `zone` (hour 1-12); null when not a date or zone. */
export function isoToZoned(value: unknown, zone: string): ZonedParts | null {
  const time = instantOf(value);
  if (time === null) return null;
  let wall: Date;
  try {
    wall = new Date(wallClock(time, canonicalZone(zone)));
  } catch {
    return null;
  }
  const hour24 = wall.getUTCHours();
  return {
    day: dayText(wall.getUTCFullYear(), wall.getUTCMonth() + 1, wall.getUTCDate()),
    hour: hour24 % 12 === 0 ? 12 : hour24 % 12,
    minute: wall.getUTCMinutes(),
    pm: hour24 >= 12,
  };
}
