// Templates: how a layout's text names a value of a record or row. A `$`
// followed by a dotted path stands for the value at that path; every path is
// read through client/decode/fieldPath.ts, so a missing step and a refused
// one (`__proto__`, `constructor`, `prototype`) both read as missing.
//
// - value template: `$path` is the value at that path in the source (null
//   when missing); anything else is itself;
// - text template: exactly `$path` is the value (null when missing); a text
//   with `$path` pieces among other words gets each piece replaced by the
//   value's text (empty when missing); an empty template gives null;
// - record template: each top-level value of an object resolved with `$self`
//   (the source) and `$target`; `$target.path` reads the target;
// - drop template: as a record template, with `$source.path` reading the
//   document a row was dragged from and `$path` reading the dragged row.

import { readPath } from "../../client/decode/fieldPath.ts";
import { isRecord, type JsonObject } from "../../client/decode/json.ts";

/** A path piece inside a text: letters, digits and underscores, joined by single dots. */
const PATH = "[A-Za-z0-9_]+(?:\\.[A-Za-z0-9_]+)*";
const WHOLE_PIECE = new RegExp(`^\\$(${PATH})$`);
const PIECES = new RegExp(`\\$(${PATH})`, "g");

/** The value at a path, with missing (and refused) as null. */
function valueAt(source: unknown, path: string): unknown {
  return readPath(source, path) ?? null;
}

/** A value as it reads inside a longer text: empty for null, missing, objects and lists. */
export function pieceText(value: unknown): string {
  if (typeof value === "string") return value;
  if (typeof value === "number") return Number.isFinite(value) ? String(value) : "";
  if (typeof value === "boolean" || typeof value === "bigint") return String(value);
  return "";
}

/** A value template against `source`. */
export function resolveValueTemplate(template: unknown, source: unknown): unknown {
  if (typeof template === "string" && template.startsWith("$")) {
    return valueAt(source, template.slice(1));
  }
  return template;
}

/** A text template against `source`. */
export function resolveTextTemplate(template: unknown, source: unknown): unknown {
  if (template === "" || template === null || template === undefined) return null;
  if (typeof template !== "string") return template;
  const whole = WHOLE_PIECE.exec(template);
  if (whole) return valueAt(source, whole[1] ?? "");
  if (!template.includes("$")) return template;
  return template.replace(PIECES, (_piece, path: string) => pieceText(readPath(source, path)));
}

/** The records a template can name: `$self` and bare `$path` read `self`. */
export interface TemplateSources {
  self: unknown;
  target?: unknown;
  /** Only drop templates read `$source.` paths. */
  source?: unknown;
}

function resolveWith(
  value: unknown,
  sources: TemplateSources,
  prefixes: readonly ("target" | "source")[],
): unknown {
  if (Array.isArray(value)) return value.map((item) => resolveScalar(item, sources, prefixes));
  return resolveScalar(value, sources, prefixes);
}

function resolveScalar(
  value: unknown,
  sources: TemplateSources,
  prefixes: readonly ("target" | "source")[],
): unknown {
  if (typeof value !== "string" || !value.startsWith("$")) return value;
  if (value === "$self") return sources.self ?? null;
  if (value === "$target") return sources.target ?? null;
  for (const name of prefixes) {
    const prefix = `$${name}.`;
    if (value.startsWith(prefix)) return valueAt(sources[name], value.slice(prefix.length));
  }
  return valueAt(sources.self, value.slice(1));
}

/**
 * A record template: a new object with each top-level value resolved (a list
 * element by element; nested objects stay as they are). Anything but an
 * object gives an empty record.
 */
export function resolveRecordTemplate(template: unknown, sources: TemplateSources): JsonObject {
  return resolveObject(template, sources, ["target"]);
}

/**
 * A drop template: the dragged row is `self` (bare `$path`), `source` the
 * document it came from, `target` the receiving document's current data.
 */
export function resolveDropTemplate(
  template: unknown,
  sources: Required<TemplateSources>,
): JsonObject {
  return resolveObject(template, sources, ["target", "source"]);
}

function resolveObject(
  template: unknown,
  sources: TemplateSources,
  prefixes: readonly ("target" | "source")[],
): JsonObject {
  const result: JsonObject = {};
  if (!isRecord(template)) return result;
  for (const [key, value] of Object.entries(template)) {
    // A key the template names is copied as data; `__proto__` as an own
    // field must not become the new object's prototype.
    Object.defineProperty(result, key, {
      value: resolveWith(value, sources, prefixes),
      enumerable: true,
      writable: true,
      configurable: true,
    });
  }
  return result;
}

/**
 * The new record a header item's button starts: each default resolved as a
 * text template against the row, keeping the raw default where that gives
 * null.
 */
export function resolveHeaderDefaults(defaults: unknown, source: unknown): JsonObject {
  const result: JsonObject = {};
  if (!isRecord(defaults)) return result;
  for (const [key, raw] of Object.entries(defaults)) {
    const value = resolveTextTemplate(raw, source);
    Object.defineProperty(result, key, {
      value: value ?? raw,
      enumerable: true,
      writable: true,
      configurable: true,
    });
  }
  return result;
}
