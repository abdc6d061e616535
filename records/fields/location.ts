// The lines of a location card and the text of a zone crumb.

import { isRecord } from "../../client/decode/json.ts";

const text = (value: unknown): string => (typeof value === "string" ? value.trim() : "");

/**
 * A location's card lines, in order and skipping empty ones: the display
 * name (else the name), the second name, the two street lines, city, state
 * and zip code joined by ", ", and the country unless it is "USA".
 */
export function locationLines(location: unknown): string[] {
  if (!isRecord(location)) return [];
  const country = text(location.location_country);
  return [
    text(location.location_display_name) || text(location.location_name),
    text(location.location_name_2),
    text(location.location_street),
    text(location.location_street_2),
    [location.location_city, location.location_state, location.location_zipcode]
      .map(text)
      .filter((part) => part !== "")
      .join(", "),
    country === "USA" ? "" : country,
  ].filter((line) => line !== "");
}

/** A crumb of a zone trail: its zone title, else its number, else "—". */
export function crumbText(crumb: unknown): string {
  if (!isRecord(crumb)) return "—";
  return text(crumb.zone_title) || text(crumb.document_number) || "—";
}
