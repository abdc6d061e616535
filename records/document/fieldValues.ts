// How a record value reads as plain text where no field editor draws it
// (list stand-ins, conflict notes, lookup cells, search boxes).

/** A value as read-only text: a record by its title, lists joined, other objects as JSON. */
export function displayText(value: unknown): string {
  if (value === null || value === undefined) return "";
  if (typeof value === "string") return value;
  if (typeof value === "number" || typeof value === "boolean") return String(value);
  if (Array.isArray(value)) return value.map(displayText).join(", ");
  const record = value as Record<string, unknown>;
  for (const field of [
    "document_title",
    "zone_title",
    "location_display_name",
    "document_number",
  ]) {
    if (typeof record[field] === "string" && record[field] !== "") return record[field];
  }
  return JSON.stringify(value);
}
