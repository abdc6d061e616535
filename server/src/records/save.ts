import { randomBytes } from "node:crypto";
import type { EntityName } from "../db/entities";
import type { RecordStore, StoredRecord } from "../db/records";
import { HttpError } from "../http/errors";
import { describeRule, fitsRule, type NumberRule } from "../http/fields";
import { imageBase, storedImage } from "./images";
import { LOT_STATUSES, LOW_STOCK_UNITS, SCHEMAS, SERVER_FIELDS, type EditField } from "./schema";

/** A new record or row id: 24 hexadecimal digits, like the seeded ones. */
export function newId(): string {
  return randomBytes(12).toString("hex");
}

/** Keys a client may send along that are its own business and never stored. */
function isClientOnly(name: string): boolean {
  return name.startsWith("meta__") || name === "box_config" || name === "box_ref";
}

/**
 * Checks the fields a client sent for a record of `entity` and returns the
 * record to store: the stored record with the sent fields replacing its own.
 * Fields the server owns keep their stored values; related lists and
 * client-only fields are ignored; a field the entity does not have, a value
 * of the wrong kind, a reference to a missing record or an empty required
 * field fails with 400 naming the field.
 *
 * The result is no longer `temp`, its rows have ids and no row marks, and its
 * title and computed fields are brought up to date.
 */
export function prepareSave(
  records: RecordStore,
  entity: EntityName,
  stored: StoredRecord,
  sent: Record<string, unknown>,
  userId: string,
  now: Date,
): StoredRecord {
  const schema = SCHEMAS[entity];
  const owned = new Set(schema.owned ?? []);
  const related = new Set([...Object.keys(schema.related ?? {}), ...(schema.derived ?? [])]);
  const next: StoredRecord = { ...stored };

  for (const [name, value] of Object.entries(sent)) {
    if (isClientOnly(name) || SERVER_FIELDS.has(name) || owned.has(name) || related.has(name)) {
      continue;
    }
    if (name === "temp_template") continue;
    const field = Object.hasOwn(schema.fields, name) ? schema.fields[name] : undefined;
    if (field === undefined) throw HttpError.badRequest(`Unknown field of ${entity}: ${name}`);
    next[name] = checkValue(records, entity, name, field, value);
    if (name === "location_photos" && Array.isArray(next[name])) {
      next[name] = (next[name] as string[]).map((address) => storedImage(address, imageBase()));
    }
  }

  for (const [name, field] of Object.entries(schema.fields)) {
    if (field.required && isBlank(next[name])) {
      throw HttpError.badRequest(`Missing field: ${name}`);
    }
  }

  delete next.temp;
  delete next.temp_template;
  if (typeof next.inactive !== "boolean") next.inactive = false;
  if (entity === "order") next.order_total = orderTotal(next.order_lines);
  next.updated_at = now.toISOString();
  next.updated_by = userId;
  next.document_title = schema.title(next, (refEntity, id) =>
    typeof id === "string" ? String(records.get(refEntity, id)?.document_title ?? "") : "",
  );
  return next;
}

/**
 * Checks the template of a new record: the fields it may set, each checked as
 * a save checks it. `_id`, `entity` (which clients add for their own use),
 * server fields, related lists and client-only fields are left out; a field
 * the entity does not have fails with 400. Rows of lists get fresh ids, so a
 * copied list never shares rows with its source.
 */
export function checkTemplate(
  records: RecordStore,
  entity: EntityName,
  template: Record<string, unknown>,
): Record<string, unknown> {
  const schema = SCHEMAS[entity];
  const owned = new Set(schema.owned ?? []);
  const related = new Set([...Object.keys(schema.related ?? {}), ...(schema.derived ?? [])]);
  const out: Record<string, unknown> = {};
  for (const [name, value] of Object.entries(template)) {
    if (name === "entity" || name === "temp_template") continue;
    if (isClientOnly(name) || SERVER_FIELDS.has(name) || owned.has(name) || related.has(name)) {
      continue;
    }
    const field = Object.hasOwn(schema.fields, name) ? schema.fields[name] : undefined;
    if (field === undefined) throw HttpError.badRequest(`Unknown field of ${entity}: ${name}`);
    const checked = checkValue(records, entity, name, field, value);
    out[name] =
      field.kind === "list" && Array.isArray(checked)
        ? checked.map((row: Record<string, unknown>) => withFreshIds(name, row))
        : checked;
  }
  return out;
}

/** A copy of `row` of `list` with new ids for it and the rows of its inner lists. */
function withFreshIds(list: string, row: Record<string, unknown>): Record<string, unknown> {
  const out: Record<string, unknown> = { ...row, _id: newId() };
  for (const inner of INNER_LISTS[list] ?? []) {
    const rows = out[inner];
    if (Array.isArray(rows)) {
      out[inner] = rows.map((innerRow: Record<string, unknown>) => withFreshIds(inner, innerRow));
    }
  }
  return out;
}

function isBlank(value: unknown): boolean {
  return (
    value === undefined || value === null || (typeof value === "string" && value.trim() === "")
  );
}

function checkValue(
  records: RecordStore,
  entity: EntityName,
  name: string,
  field: EditField,
  value: unknown,
): unknown {
  if (value === null || value === undefined) return null;
  const wrong = (what: string) => HttpError.badRequest(`Field ${name} of ${entity} takes ${what}`);
  switch (field.kind) {
    case "text":
      if (typeof value !== "string") throw wrong("text");
      if (field.options !== undefined && value !== "" && !field.options.includes(value)) {
        throw wrong(`one of ${field.options.join(", ")}`);
      }
      return value;
    case "number":
      if (!fitsRule(value, ANY_NUMBER)) throw wrong(describeRule(ANY_NUMBER));
      return value;
    case "boolean":
      if (typeof value !== "boolean") throw wrong("true or false");
      return value;
    case "date": {
      if (value === "") return null;
      if (typeof value !== "string" || Number.isNaN(Date.parse(value))) throw wrong("a date");
      return new Date(value).toISOString();
    }
    case "ref": {
      // A client holds a reference as the record's summary; storage keeps the id.
      const id =
        typeof value === "object" && !Array.isArray(value)
          ? (value as { _id?: unknown })._id
          : value;
      if (typeof id !== "string" || id === "") throw wrong("a record reference");
      if (records.get(field.ref!, id) === undefined) {
        throw HttpError.badRequest(
          `Field ${name} of ${entity} names no ${field.ref} record: ${id}`,
        );
      }
      return id;
    }
    case "object":
      if (typeof value !== "object" || Array.isArray(value)) throw wrong("an object");
      return value;
    case "point": {
      const point = value as { type?: unknown; coordinates?: unknown };
      const coords = point.coordinates;
      if (
        typeof value !== "object" ||
        point.type !== "Point" ||
        !Array.isArray(coords) ||
        coords.length !== 2
      ) {
        throw wrong("a GeoJSON point");
      }
      if (!fitsRule(coords[0], LONGITUDE) || !fitsRule(coords[1], LATITUDE)) {
        throw wrong(
          `a GeoJSON point: longitude ${describeRule(LONGITUDE)}, then latitude ${describeRule(LATITUDE)}`,
        );
      }
      return { type: "Point", coordinates: coords };
    }
    case "texts": {
      if (!Array.isArray(value) || !value.every((item) => typeof item === "string")) {
        throw wrong("a list of texts");
      }
      const options = field.options;
      if (options !== undefined) {
        const unknown = value.find((item) => !options.includes(item));
        if (unknown !== undefined) throw wrong(`values among ${options.join(", ")}`);
      }
      // The same text twice means it once.
      return [...new Set(value as string[])];
    }
    case "list":
      if (!Array.isArray(value)) throw wrong("a list");
      return value.map((row, index) => checkRow(name, index, row));
  }
}

/** Number fields of a list's rows: a number, or a number in text; blank counts as 0. */
const ROW_NUMBERS: Readonly<Record<string, readonly string[]>> = {
  order_lines: ["line_quantity", "line_unit_price"],
  location_lots: ["lot_available_units"],
};

/** Lists held inside each row of a list (a crew member's time entries), cleaned like their row. */
const INNER_LISTS: Readonly<Record<string, readonly string[]>> = {
  order_crew: ["crew_time"],
};

function checkRow(list: string, index: number, row: unknown, within = ""): Record<string, unknown> {
  const where = `Row ${index + 1} of ${list}${within}`;
  if (typeof row !== "object" || row === null || Array.isArray(row)) {
    throw HttpError.badRequest(`${where} must be an object`);
  }
  const out: Record<string, unknown> = { ...(row as Record<string, unknown>) };
  // Rows added on the client are marked until saved; saving makes them ordinary.
  delete out.temp;
  delete out._tempId;
  delete out._snapshot_removed;
  if (typeof out._id !== "string" || out._id === "") out._id = newId();
  for (const key of ROW_NUMBERS[list] ?? []) {
    const v = out[key];
    // Older clients send the text of the input; a number in text counts as that number.
    const blank = v === undefined || v === null || v === "";
    const n = blank ? 0 : typeof v === "string" && v.trim() !== "" ? Number(v) : v;
    if (!fitsRule(n, ANY_NUMBER)) {
      throw HttpError.badRequest(`${where}: ${key} takes ${describeRule(ANY_NUMBER)}`);
    }
    out[key] = n;
  }
  for (const inner of INNER_LISTS[list] ?? []) {
    const rows = out[inner];
    if (rows === undefined || rows === null) continue;
    if (!Array.isArray(rows)) throw HttpError.badRequest(`${where}: ${inner} takes a list`);
    out[inner] = rows.map((innerRow, i) =>
      checkRow(inner, i, innerRow, ` in row ${index + 1} of ${list}`),
    );
  }
  if (list === "order_lines") {
    const amount = round2((out.line_quantity as number) * (out.line_unit_price as number));
    if (!Number.isFinite(amount)) {
      throw HttpError.badRequest(`${where}: line_amount (quantity times unit price) is too large`);
    }
    out.line_amount = amount;
  }
  if (list === "location_lots") out.lot_status = lotStatus(out.lot_available_units as number);
  return out;
}

/** A lot's status by its units: none left, running low, or enough. */
export function lotStatus(units: number): (typeof LOT_STATUSES)[number] {
  return units <= 0 ? "out" : units < LOW_STOCK_UNITS ? "low" : "ok";
}

/**
 * Sum of the amounts of the order's lines that are not marked inactive.
 * Fails with 400 when the sum is too large for a number.
 */
export function orderTotal(lines: unknown): number {
  if (!Array.isArray(lines)) return 0;
  let total = 0;
  for (const line of lines as Record<string, unknown>[]) {
    if (line.inactive === true) continue;
    const amount = line.line_amount;
    if (typeof amount === "number" && Number.isFinite(amount)) total += amount;
  }
  const rounded = round2(total);
  if (!Number.isFinite(rounded)) {
    throw HttpError.badRequest("Field order_total of order: the sum of the lines is too large");
  }
  return rounded;
}

/** Numbers of record fields and list rows: finite, any size. */
const ANY_NUMBER: NumberRule = {};
const LONGITUDE: NumberRule = { min: -180, max: 180 };
const LATITUDE: NumberRule = { min: -90, max: 90 };

/**
 * Rounded to cents. Past 2^53 / 100 a double has no cents left to round, and
 * multiplying by 100 could overflow, so such values are kept as they are.
 */
function round2(value: number): number {
  if (!Number.isFinite(value) || Math.abs(value) >= Number.MAX_SAFE_INTEGER / 100) return value;
  return Math.round(value * 100) / 100;
}
