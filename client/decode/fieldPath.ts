// Dotted field paths into records and rows ("address.geo.lat", "lines.0.qty"):
// the one place a path is read or written. A path is refused when any of its
// steps is `__proto__`, `constructor` or `prototype`: it reads as missing and
// is never written, so a layout or a row can never reach or replace an
// object's prototype. Only a record's own fields are read.

/** The log prefix for a write along a refused path. */
export const REFUSED_PATH = "refused field path:";

const REFUSED_STEPS: ReadonlySet<string> = new Set(["__proto__", "constructor", "prototype"]);

/** The steps of a path, or null when one of them is refused. */
export function pathSteps(path: string): string[] | null {
  const steps = path.split(".");
  return steps.some((step) => REFUSED_STEPS.has(step)) ? null : steps;
}

/** Whether the path can be read and written. */
export function isAllowedPath(path: string): boolean {
  return pathSteps(path) !== null;
}

/** One field of an object by its whole name (dots and all): undefined where missing, inherited or refused. */
export function readField(value: unknown, name: string): unknown {
  if (REFUSED_STEPS.has(name) || typeof value !== "object" || value === null) return undefined;
  return Object.prototype.hasOwnProperty.call(value, name)
    ? (value as Record<string, unknown>)[name]
    : undefined;
}

/** The value at a dotted path: undefined where a step is missing, inherited or refused. */
export function readPath(value: unknown, path: string): unknown {
  const steps = pathSteps(path);
  if (steps === null) return undefined;
  let current = value;
  for (const step of steps) {
    if (typeof current !== "object" || current === null) return undefined;
    if (!Object.prototype.hasOwnProperty.call(current, step)) return undefined;
    current = (current as Record<string, unknown>)[step];
  }
  return current;
}

/**
 * A copy of `record` with `value` written at `path`, or null when the path
 * is refused (the record is then left as it was). Every object on the way is
 * copied, a missing or non-object step becomes a new object, and a list on
 * the way stays a list (the step is its index).
 */
export function writePath<T extends object>(record: T, path: string, value: unknown): T | null {
  const steps = pathSteps(path);
  if (steps === null) return null;
  const write = (container: unknown, index: number): unknown => {
    const step = steps[index] ?? "";
    const copy: Record<string, unknown> | unknown[] = Array.isArray(container)
      ? [...(container as unknown[])]
      : typeof container === "object" && container !== null
        ? { ...(container as Record<string, unknown>) }
        : {};
    const fields = copy as Record<string, unknown>;
    const current = Object.prototype.hasOwnProperty.call(fields, step) ? fields[step] : undefined;
    fields[step] = index === steps.length - 1 ? value : write(current, index + 1);
    return copy;
  };
  return write(record, 0) as T;
}
