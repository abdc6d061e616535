import type { JsonObject } from "./body";
import { HttpError } from "./errors";

/**
 * Returns `body[name]` as a non-empty string.
 * Fails with 400 naming the field when it is absent, empty or not a string.
 */
export function requireString(body: JsonObject, name: string): string {
  const value = body[name];
  if (value === undefined || value === null || value === "") {
    throw HttpError.badRequest(`Missing field: ${name}`);
  }
  if (typeof value !== "string") {
    throw HttpError.badRequest(`Field ${name} must be a string`);
  }
  return value;
}

/**
 * What a number the API reads must be. Every number must be finite; `whole`
 * asks for an integer (pages, counts, revisions); `min` and `max` bound it,
 * both included.
 */
export interface NumberRule {
  readonly whole?: boolean;
  readonly min?: number;
  readonly max?: number;
}

/** Most pages any paged answer has; a page number past it is refused, not clamped. */
export const MAX_PAGE = 1_000_000;

/** A page number: counted from 0. */
export const PAGE_RULE: NumberRule = { whole: true, min: 0, max: MAX_PAGE };

/** A count or version number that only grows from 0. */
export const COUNT_RULE: NumberRule = { whole: true, min: 0, max: Number.MAX_SAFE_INTEGER };

/**
 * What `rule` asks for, as a phrase that completes "Field x must be …" or
 * "Field x of order takes …": "a whole number from 0 to 1000000".
 */
export function describeRule(rule: NumberRule): string {
  const kind = rule.whole === true ? "a whole number" : "a number";
  if (rule.min !== undefined && rule.max !== undefined) {
    return `${kind} from ${rule.min} to ${rule.max}`;
  }
  if (rule.min !== undefined) return `${kind} of at least ${rule.min}`;
  if (rule.max !== undefined) return `${kind} of at most ${rule.max}`;
  return kind;
}

/** True when `value` is a number that keeps `rule`. */
export function fitsRule(value: unknown, rule: NumberRule): value is number {
  if (typeof value !== "number" || !Number.isFinite(value)) return false;
  if (rule.whole === true && !Number.isInteger(value)) return false;
  if (rule.min !== undefined && value < rule.min) return false;
  if (rule.max !== undefined && value > rule.max) return false;
  return true;
}

/**
 * Returns `value` when it is a number that keeps `rule`.
 * Fails with 400 "Field <name> must be <rule>" otherwise.
 */
export function requireNumber(value: unknown, name: string, rule: NumberRule): number {
  if (!fitsRule(value, rule)) {
    throw HttpError.badRequest(`Field ${name} must be ${describeRule(rule)}`);
  }
  return value;
}

/**
 * `value` checked as `requireNumber` does, or `fallback` when it is absent
 * or null.
 */
export function optionalNumber(
  value: unknown,
  name: string,
  rule: NumberRule,
  fallback: number,
): number {
  if (value === undefined || value === null) return fallback;
  return requireNumber(value, name, rule);
}

const ISO_DAY = /^(\d{4})-(\d{2})-(\d{2})$/;
const ISO_DATE_TIME =
  /^(\d{4})-(\d{2})-(\d{2})T([01]\d|2[0-3]):([0-5]\d)(?::([0-5]\d)(?:\.\d{1,9})?)?(?:Z|[+-](?:[01]\d|2[0-3]):[0-5]\d)$/;

/**
 * True for an ISO date (`2026-11-30`) or a full ISO date-time with its zone
 * (`2026-11-30T14:05:00Z`, `2026-11-30T08:05:00.250-06:00`; seconds and
 * their fraction may be left out). The day must exist in the calendar.
 * Other texts that `Date.parse` happens to read ("Nov 30", "2026") are not
 * dates of the API.
 */
export function isIsoDate(text: string): boolean {
  const match = ISO_DAY.exec(text) ?? ISO_DATE_TIME.exec(text);
  if (match === null) return false;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const date = new Date(0);
  date.setUTCFullYear(year, month - 1, day);
  return (
    date.getUTCFullYear() === year && date.getUTCMonth() === month - 1 && date.getUTCDate() === day
  );
}
