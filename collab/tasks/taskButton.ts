// The footer's tasks button of a record: what it reads and how it is drawn,
// from the record's next task (the earliest dated one, as the server keeps
// it on the record). An undated record never counts as due.

import { asRecord, nonEmptyString } from "../../client/decode/json.ts";
import type { ReminderCtx } from "../../records/index.ts";

const MINUTE_MS = 60 * 1000;
const HOUR_MS = 60 * MINUTE_MS;
const DAY_MS = 24 * HOUR_MS;
/** A task less than this far ahead is due soon. */
export const DUE_SOON_MS = 30 * MINUTE_MS;

function timeOf(value: unknown): number | null {
  if (typeof value !== "string" || value === "") return null;
  const time = Date.parse(value);
  return Number.isNaN(time) ? null : time;
}

/**
 * Time until a moment: "45m", "3.5h" (hours rounded down to one decimal),
 * "2d"; "-" in front once it has passed. Empty for a value that is no date.
 */
export function dueCountdown(value: unknown, now: number): string {
  const time = timeOf(value);
  if (time === null) return "";
  const sign = time < now ? "-" : "";
  const span = Math.abs(time - now);
  if (span < HOUR_MS) return `${sign}${Math.floor(span / MINUTE_MS)}m`;
  if (span < DAY_MS) return `${sign}${(Math.floor((span / HOUR_MS) * 10) / 10).toFixed(1)}h`;
  return `${sign}${Math.floor(span / DAY_MS)}d`;
}

/** open: the tasks tool is open; then by the next task's due date. */
export type TaskTone = "open" | "overdue" | "soon" | "set" | "none";

export interface TaskButtonView {
  text: string;
  tone: TaskTone;
}

/** The button's text and tone for the record's next task at `now`. */
export function taskButtonView(ctx: ReminderCtx, now: number, open: boolean): TaskButtonView {
  const time = timeOf(ctx.date);
  let tone: TaskTone;
  if (open) tone = "open";
  else if (time === null) tone = "none";
  else if (time < now) tone = "overdue";
  else if (time - now < DUE_SOON_MS) tone = "soon";
  else tone = "set";
  if (time === null) return { text: "add task", tone };
  const code = nonEmptyString(asRecord(ctx.assignedUser)?.user_code);
  const parts = [code, dueCountdown(ctx.date, now)].filter((part) => part !== undefined);
  return { text: parts.join(": "), tone };
}

/** The button's classes by tone. */
export const TONE_CLASS: Record<TaskTone, string> = {
  open: "tasks-button--open",
  overdue: "os-bg--red os-btn-border--dark",
  soon: "os-bg--yellow os-btn-border--dark",
  set: "os-btn-border--dark",
  none: "os-btn--muted",
};
