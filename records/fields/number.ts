// What a number or money field makes of its input text. A field never stores
// NaN or ±Infinity: an emptied box stores null, a finite number stores that
// number, and anything else (a text on its way to a number, such as "-" or
// "1e") stores nothing until it becomes one.

export type NumberText =
  | { kind: "empty" }
  | { kind: "number"; value: number }
  /** Not (yet) a finite number: nothing is reported. */
  | { kind: "invalid" };

/** Plain decimal notation with an optional sign, fraction and exponent. */
const DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;

export function readNumberText(text: string): NumberText {
  const trimmed = text.trim();
  if (trimmed === "") return { kind: "empty" };
  if (!DECIMAL.test(trimmed)) return { kind: "invalid" };
  const value = Number(trimmed);
  return Number.isFinite(value) ? { kind: "number", value } : { kind: "invalid" };
}

/** A stored value as the box shows it: empty unless it is a finite number. */
export function numberText(value: unknown): string {
  return typeof value === "number" && Number.isFinite(value) ? String(value) : "";
}
