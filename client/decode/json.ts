// Guards and readers for values that arrive as untyped JSON (server answers,
// pushed events, stored text). Each reader takes a value of any shape and
// answers a typed value or "absent"; none of them throws. The decoders of
// each subsystem are built from these, so the rest of the interface works on
// typed values and never checks a shape again.

/** A JSON object: fields by name. */
export type JsonObject = Record<string, unknown>;

/** Whether the value is an object with fields (not null, not a list). */
export function isRecord(value: unknown): value is JsonObject {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The value when it is an object with fields, else null. */
export function asRecord(value: unknown): JsonObject | null {
  return isRecord(value) ? value : null;
}

/** The value when it is a list, else an empty list. */
export function listOf(value: unknown): unknown[] {
  return Array.isArray(value) ? (value as unknown[]) : [];
}

/** The entries of a list that are objects with fields; empty when it is not a list. */
export function recordsOf(value: unknown): JsonObject[] {
  return listOf(value).filter(isRecord);
}

/** The value when it is a text (also an empty one), else undefined. */
export function stringOf(value: unknown): string | undefined {
  return typeof value === "string" ? value : undefined;
}

/** The value when it is a text that is not empty, else undefined. */
export function nonEmptyString(value: unknown): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined;
}

/** A finite number, else null. */
export function countOf(value: unknown): number | null {
  return typeof value === "number" && Number.isFinite(value) ? value : null;
}

/** Text a user can read: a text that is not empty, or a finite number written out. */
export function textOf(value: unknown): string | undefined {
  if (typeof value === "string") return value === "" ? undefined : value;
  return typeof value === "number" && Number.isFinite(value) ? String(value) : undefined;
}

/** The first of the values that `textOf` reads, as text. */
export function firstText(...values: unknown[]): string | undefined {
  for (const value of values) {
    const text = textOf(value);
    if (text !== undefined) return text;
  }
  return undefined;
}

/** Whether the value can be a record id: a text that is not empty, or a finite number. */
export function isId(value: unknown): value is string | number {
  return textOf(value) !== undefined;
}

/** An id as text (see `isId`), else null. */
export function idText(value: unknown): string | null {
  return textOf(value) ?? null;
}
