// The texts of a snapshot: when it was taken (month-day date and clock time)
// and who saved it ("System" for snapshots the system took).

import { asRecord, stringOf } from "../../client/decode/json.ts";

const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
const clockFormat = new Intl.DateTimeFormat(undefined, { hour: "2-digit", minute: "2-digit" });

function dateOf(value: unknown): Date | null {
  if (typeof value !== "string" && typeof value !== "number") return null;
  if (value === "") return null;
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** "Jan 5" and the clock time, joined by `between`; empty for no date. */
export function takenAt(value: unknown, between: string): string {
  const date = dateOf(value);
  if (date === null) return "";
  const day = `${MONTHS[date.getMonth()] ?? ""} ${date.getDate()}`;
  return `${day}${between}${clockFormat.format(date)}`;
}

export const SYSTEM_AUTHOR = "System";

/** The `user_full_name` of a `created_by`, or "System" without one. */
export function authorOf(createdBy: unknown): string {
  const name = stringOf(asRecord(createdBy)?.user_full_name);
  return name === undefined || name === "" ? SYSTEM_AUTHOR : name;
}
