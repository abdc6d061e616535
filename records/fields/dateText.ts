// What the date picker and the date field show: the trigger text, the
// read-only text and the time row's parts. A date-only value reads by its
// local calendar day; a value with time reads on the wall clock of one zone
// (the time row's) for its day, hour and minute alike.

import { isoToDay, isoToZoned } from "./dates.ts";
import { zoneLabel } from "./zones.ts";

export interface TimeParts {
  hour: number;
  minute: number;
  pm: boolean;
}

/** The time row without a value: 10:00 AM. */
export const DEFAULT_TIME: TimeParts = { hour: 10, minute: 0, pm: false };

export const MINUTE_CHOICES = [0, 15, 30, 45] as const;

/**
 * A minute snapped to the nearest quarter hour; from 53 on it stays at 45,
 * so the shown hour and day never move away from the stored ones.
 */
export function snapMinute(minute: number): number {
  return Math.min(45, Math.round(minute / 15) * 15);
}

/** "MM/DD/YYYY" of a "YYYY-MM-DD" day. */
function slashed(day: string): string {
  return `${day.slice(5, 7)}/${day.slice(8, 10)}/${day.slice(0, 4)}`;
}

/** The value's time row parts in `zone` (minute snapped), or 10:00 AM without a value. */
export function timeRowParts(value: unknown, zone: string): TimeParts {
  const parts = isoToZoned(value, zone);
  if (!parts) return DEFAULT_TIME;
  return { hour: parts.hour, minute: snapMinute(parts.minute), pm: parts.pm };
}

/** The calendar day a picker marks: the local day, or with time the day in `zone`. */
export function pickerDay(value: unknown, withTime: boolean, zone: string): string | null {
  if (!withTime) return isoToDay(value);
  return isoToZoned(value, zone)?.day ?? null;
}

/**
 * The trigger's text: "MM/DD/YYYY" without time; with time "M/D  h:mm AM"
 * and the zone's label. Empty text when the value is not a date.
 */
export function pickerText(value: unknown, withTime: boolean, zone: string): string {
  if (!withTime) {
    const day = isoToDay(value);
    return day === null ? "" : slashed(day);
  }
  const parts = isoToZoned(value, zone);
  if (!parts) return "";
  const month = Number(parts.day.slice(5, 7));
  const date = Number(parts.day.slice(8, 10));
  const minute = String(snapMinute(parts.minute)).padStart(2, "0");
  return `${month}/${date}  ${parts.hour}:${minute} ${parts.pm ? "PM" : "AM"} ${zoneLabel(zone)}`;
}

/** A read-only date: the trigger's text, "—" when empty, the raw text when it is no date. */
export function readOnlyDateText(value: unknown, withTime: boolean, zone: string): string {
  if (value === null || value === undefined || value === "") return "—";
  const shown = pickerText(value, withTime, zone);
  if (shown !== "") return shown;
  return typeof value === "string" ? value : "—";
}
