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
