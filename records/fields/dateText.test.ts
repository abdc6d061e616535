import { describe, expect, it } from "vitest";
import { dayToIso } from "./dates.ts";
import { pickerDay, readOnlyDateText, snapMinute, timeRowParts } from "./dateText.ts";
import { restoreTimeZoneAfterEach } from "../../client/testing/timeZone.ts";

describe("date texts", () => {
  restoreTimeZoneAfterEach();

  it.each(["America/Los_Angeles", "Pacific/Auckland", "UTC"])(
    "under TZ=%s show a date-only value as its own day",
    (tz) => {
      process.env.TZ = tz;
      for (const day of ["2026-03-05", "2026-03-08", "2026-04-05", "2025-12-31", "2024-02-29"]) {
        const [year, month, date] = day.split("-");
        expect(readOnlyDateText(dayToIso(day), false, "America/Chicago")).toBe(
          `${month ?? ""}/${date ?? ""}/${year ?? ""}`,
        );
      }
    },
  );

  it.each<[unknown, boolean, string]>([
    [null, false, "—"],
    ["", true, "—"],
    ["next week", false, "next week"],
    ["2026-03-08T09:00:00.000Z", true, "3/8  5:00 AM ET"],
    ["2026-03-08T21:52:00.000Z", true, "3/8  5:45 PM ET"],
    ["2026-12-31T10:00:00.000Z", true, "12/31  5:00 AM ET"],
  ])("reads %j (with time %s) as %j in Eastern time", (value, withTime, shown) => {
    expect(readOnlyDateText(value, withTime, "America/New_York")).toBe(shown);
  });

  it("reads the marked day of a value with time in the row's zone", () => {
    process.env.TZ = "Pacific/Auckland";
    expect(pickerDay("2026-03-07T04:30:00.000Z", true, "America/Los_Angeles")).toBe("2026-03-06");
    expect(pickerDay("2026-03-07T04:30:00.000Z", false, "America/Los_Angeles")).toBe("2026-03-07");
  });

  it.each([
    [0, 0],
    [7, 0],
    [8, 15],
    [37, 30],
    [52, 45],
    [53, 45],
    [59, 45],
  ])("snaps minute %i to %i without leaving the hour", (minute, snapped) => {
    expect(snapMinute(minute)).toBe(snapped);
  });

  it("gives the time row 10:00 AM without a value", () => {
    expect(timeRowParts(null, "America/Chicago")).toEqual({ hour: 10, minute: 0, pm: false });
  });
});
