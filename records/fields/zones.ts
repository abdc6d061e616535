// The time zones the date picker's time row steps through, with their short
// labels. A zone outside the list reads as Central time; the name
// `America/Honolulu`, which the zone database does not hold, reads as
// `Pacific/Honolulu`.

export interface PickerZone {
  zone: string;
  label: string;
}

export const PICKER_ZONES: readonly PickerZone[] = [
  { zone: "America/New_York", label: "ET" },
  { zone: "America/Chicago", label: "CT" },
  { zone: "America/Denver", label: "MT" },
  { zone: "America/Los_Angeles", label: "PT" },
  { zone: "America/Anchorage", label: "AKT" },
  { zone: "Pacific/Honolulu", label: "HT" },
];

const FALLBACK_ZONE = "America/Chicago";

/** A zone name as the zone database spells it (only the Honolulu alias changes). */
export function canonicalZone(zone: string): string {
  return zone === "America/Honolulu" ? "Pacific/Honolulu" : zone;
}

/** The picker's zone for a configured default: itself when listed, else Central time. */
export function pickerZone(zone: string | null | undefined): string {
  const name = canonicalZone(zone ?? "");
  return PICKER_ZONES.some((entry) => entry.zone === name) ? name : FALLBACK_ZONE;
}

/** The short label of a zone ("ET" … "HT"), or the zone's name when not listed. */
export function zoneLabel(zone: string): string {
  const name = canonicalZone(zone);
  return PICKER_ZONES.find((entry) => entry.zone === name)?.label ?? name;
}

/** The zone after the given one in the list, wrapping from "HT" to "ET". */
export function nextZone(zone: string): string {
  const index = PICKER_ZONES.findIndex((entry) => entry.zone === canonicalZone(zone));
  return PICKER_ZONES[(index + 1) % PICKER_ZONES.length]?.zone ?? FALLBACK_ZONE;
}
