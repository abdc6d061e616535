// Money text and the compute cells of a card (a line's amount from its
// quantity and unit price). Only finite numbers are ever written out: a
// value that is not one, or a result that overflows, shows as "—".

import { readPath } from "../../client/decode/fieldPath.ts";
import { isRecord } from "../../client/decode/json.ts";
import { readNumberText } from "../fields/number.ts";

export const NO_VALUE = "—";

const MONEY = new Intl.NumberFormat("en-US", {
  minimumFractionDigits: 2,
  maximumFractionDigits: 2,
});

/** `$` and the amount with thousands grouping and two decimals ("-$5.00" below zero); "—" unless a finite number. */
export function moneyText(value: unknown): string {
  if (typeof value !== "number" || !Number.isFinite(value)) return NO_VALUE;
  const text = MONEY.format(Math.abs(value));
  // A tiny negative amount rounds to zero and shows without a sign.
  return value < 0 && text !== "0.00" ? `-$${text}` : `$${text}`;
}

/** A stored value as a number: a finite number, or a text that reads as one; else null. */
export function numberOf(value: unknown): number | null {
  if (typeof value === "number") return Number.isFinite(value) ? value : null;
  if (typeof value === "string") {
    const read = readNumberText(value);
    return read.kind === "number" ? read.value : null;
  }
  return null;
}

/** Where a compute operand comes from: `key`, else `fallback_key`, else `fallback_value`, else 0. */
interface Operand {
  key?: unknown;
  fallback_key?: unknown;
  fallback_value?: unknown;
}

function present(value: unknown): boolean {
  return value !== null && value !== undefined;
}

function operandValue(row: unknown, operand: unknown, keys: readonly (keyof Operand)[]): unknown {
  if (!isRecord(operand)) return 0;
  for (const name of keys) {
    const path = operand[name];
    if (typeof path !== "string" || path === "") continue;
    const value = readPath(row, path);
    if (present(value)) return value;
  }
  return present(operand.fallback_value) ? operand.fallback_value : 0;
}

/**
 * A compute cell's number (`section_compute`: `op` `mul` or `add` over `a`
 * and `b`; any other op gives 0). `a` may fall back to a second field
 * (`fallback_key`); `b` reads only its `key`. Null when an operand is not a
 * number or the result is not finite, so the cell shows "—" rather than NaN.
 */
export function computeValue(row: unknown, compute: unknown): number | null {
  if (!isRecord(compute)) return 0;
  const a = numberOf(operandValue(row, compute.a, ["key", "fallback_key"]));
  const b = numberOf(operandValue(row, compute.b, ["key"]));
  if (compute.op !== "mul" && compute.op !== "add") return 0;
  if (a === null || b === null) return null;
  const result = compute.op === "mul" ? a * b : a + b;
  return Number.isFinite(result) ? result : null;
}

/** What a compute cell shows. */
export function computeText(row: unknown, compute: unknown): string {
  return moneyText(computeValue(row, compute));
}
