import { beforeEach, describe, expect, it } from "vitest";
import { dayToIso, isoToDay, isoToZoned, zonedToIso } from "./dates.ts";
import { nextZone, pickerZone, zoneLabel } from "./zones.ts";
import { restoreTimeZoneAfterEach } from "../../client/testing/timeZone.ts";

// Node re-reads TZ on every assignment to process.env.TZ (in the process
// that runs these tests), so each case runs in the machine zone it names.
// The probe below fails loudly if a runner ever stops honouring that.
const MACHINE_ZONES = [
  { tz: "America/Los_Angeles", januaryOffset: 480 },
  { tz: "Pacific/Auckland", januaryOffset: -780 },
  { tz: "UTC", januaryOffset: 0 },
];

const DAYS = [
  "2025-12-31",
  "2026-01-01",
  "2024-02-29",
  "2028-02-29",
  // Los Angeles and New York: spring forward, fall back.
  "2026-03-08",
  "2026-11-01",
  // Auckland: fall back, spring forward.
  "2026-04-05",
  "2026-09-27",
  "2026-03-05",
];

describe("date-only values in each machine zone", () => {
  restoreTimeZoneAfterEach();

  describe.each(MACHINE_ZONES)("under TZ=$tz", ({ tz, januaryOffset }) => {
    beforeEach(() => {
      process.env.TZ = tz;
      expect(new Date(2026, 0, 15).getTimezoneOffset()).toBe(januaryOffset);
    });

    it.each(DAYS)("%s is stored at local noon and read back as the same day", (day) => {
      const iso = dayToIso(day);
      expect(iso).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:00\.000Z$/);
      const stored = new Date(iso ?? "");
      expect([stored.getHours(), stored.getMinutes()]).toEqual([12, 0]);
      expect(isoToDay(iso)).toBe(day);
    });

    it("reads an instant by its local calendar day", () => {
      // 23:30 UTC on 4 March: still 4 March in Los Angeles and UTC, 5 March in Auckland.
      const expected = tz === "Pacific/Auckland" ? "2026-03-05" : "2026-03-04";
      expect(isoToDay("2026-03-04T23:30:00.000Z")).toBe(expected);
    });
  });

  it.each([["2026-02-29"], ["2026-04-31"], ["2026-13-01"], ["5 March"], [""]])(
    "refuses %j as a day",
    (day) => {
      expect(dayToIso(day)).toBeNull();
    },
  );

  it.each([[null], [undefined], [""], ["soon"], [{}], ["2026-02-30"]])(
    "reads %j as no day",
    (value) => {
      expect(isoToDay(value)).toBeNull();
    },
  );

  it("keeps a plain day text as that day whatever the machine zone", () => {
    process.env.TZ = "America/Los_Angeles";
    expect(isoToDay("2026-03-05")).toBe("2026-03-05");
  });
});

describe("zoned conversion", () => {
  it.each([
    // zone, day, hour, minute, pm, instant
    ["America/Chicago", "2026-03-05", 10, 0, false, "2026-03-05T16:00:00.000Z"],
    ["America/Chicago", "2026-07-05", 10, 0, false, "2026-07-05T15:00:00.000Z"],
    ["America/New_York", "2026-03-08", 5, 0, false, "2026-03-08T09:00:00.000Z"],
    ["America/New_York", "2026-03-08", 1, 45, false, "2026-03-08T06:45:00.000Z"],
    ["America/New_York", "2026-03-08", 3, 0, false, "2026-03-08T07:00:00.000Z"],
    // The skipped hour takes the offset before the change: 2:30 AM is 3:30 AM daylight time.
    ["America/New_York", "2026-03-08", 2, 30, false, "2026-03-08T07:30:00.000Z"],
    ["America/Los_Angeles", "2026-03-08", 2, 15, false, "2026-03-08T10:15:00.000Z"],
    // The repeated hour takes the earlier instant (still daylight time).
    ["America/New_York", "2026-11-01", 1, 30, false, "2026-11-01T05:30:00.000Z"],
    ["America/Los_Angeles", "2026-11-01", 1, 0, false, "2026-11-01T08:00:00.000Z"],
    ["America/Los_Angeles", "2026-11-01", 2, 0, false, "2026-11-01T10:00:00.000Z"],
    ["America/Los_Angeles", "2026-11-01", 11, 0, true, "2026-11-02T07:00:00.000Z"],
    ["Pacific/Auckland", "2026-04-05", 2, 30, false, "2026-04-04T13:30:00.000Z"],
    ["Pacific/Auckland", "2026-09-27", 2, 30, false, "2026-09-26T14:30:00.000Z"],
    ["Pacific/Honolulu", "2026-03-08", 12, 0, false, "2026-03-08T10:00:00.000Z"],
    ["America/Honolulu", "2026-03-08", 12, 0, true, "2026-03-08T22:00:00.000Z"],
    ["America/Anchorage", "2025-12-31", 11, 45, true, "2026-01-01T08:45:00.000Z"],
    ["America/Denver", "2024-02-29", 12, 15, true, "2024-02-29T19:15:00.000Z"],
    ["UTC", "2026-01-01", 12, 0, false, "2026-01-01T00:00:00.000Z"],
  ])("%s %s %i:%i pm=%s is %s", (zone, day, hour, minute, pm, iso) => {
    expect(zonedToIso(day, hour, minute, pm, zone)).toBe(iso);
  });

  it.each(["America/New_York", "America/Los_Angeles", "Pacific/Auckland", "Pacific/Honolulu"])(
    "reads back every quarter hour of the change days in %s",
    (zone) => {
      for (const day of ["2026-03-08", "2026-11-01", "2026-04-05", "2026-09-27"]) {
        for (let hour24 = 0; hour24 < 24; hour24 += 1) {
          for (const minute of [0, 15, 30, 45]) {
            const hour = hour24 % 12 === 0 ? 12 : hour24 % 12;
            const pm = hour24 >= 12;
            const iso = zonedToIso(day, hour, minute, pm, zone);
            const back = isoToZoned(iso, zone);
            expect(back?.day).toBe(day);
            // Only a skipped wall time may read back differently (an hour later).
            if (back !== null && (back.hour !== hour || back.pm !== pm)) {
              expect(zonedToIso(day, back.hour, back.minute, back.pm, zone)).toBe(iso);
              continue;
            }
            expect(back).toEqual({ day, hour, minute, pm });
          }
        }
      }
    },
  );

  it("keeps 5:00 AM Eastern on 8 March on 8 March", () => {
    const iso = zonedToIso("2026-03-08", 5, 0, false, "America/New_York");
    expect(isoToZoned(iso, "America/New_York")).toEqual({
      day: "2026-03-08",
      hour: 5,
      minute: 0,
      pm: false,
    });
  });

  it.each([
    [
      "2026-03-05T18:00:00.000Z",
      "America/Chicago",
      { day: "2026-03-05", hour: 12, minute: 0, pm: true },
    ],
    [
      "2026-03-05T06:07:00.000Z",
      "America/Chicago",
      { day: "2026-03-05", hour: 12, minute: 7, pm: false },
    ],
    [
      "2026-03-05T18:00:00.000Z",
      "Pacific/Auckland",
      { day: "2026-03-06", hour: 7, minute: 0, pm: false },
    ],
    [
      "2026-03-05T18:00:00.000Z",
      "America/Honolulu",
      { day: "2026-03-05", hour: 8, minute: 0, pm: false },
    ],
  ])("reads %s on the wall clock of %s", (iso, zone, parts) => {
    expect(isoToZoned(iso, zone)).toEqual(parts);
  });

  it.each([
    ["an unknown zone", () => zonedToIso("2026-03-05", 10, 0, false, "Mars/Olympus")],
    ["a day that does not exist", () => zonedToIso("2026-02-30", 10, 0, false, "UTC")],
    ["a value that is no date", () => isoToZoned("later", "UTC")],
    ["an unknown zone when reading", () => isoToZoned("2026-03-05T18:00:00.000Z", "Nowhere")],
  ])("gives null for %s", (_, run) => {
    expect(run()).toBeNull();
  });
});

describe("picker zones", () => {
  it.each([
    ["America/New_York", "America/New_York"],
    ["America/Honolulu", "Pacific/Honolulu"],
    ["Europe/Oslo", "America/Chicago"],
    [undefined, "America/Chicago"],
  ])("takes the default %s as %s", (given, zone) => {
    expect(pickerZone(given)).toBe(zone);
  });

  it("steps ET, CT, MT, PT, AKT, HT and back to ET", () => {
    const labels = [];
    let zone = "America/New_York";
    for (let step = 0; step < 7; step += 1) {
      labels.push(zoneLabel(zone));
      zone = nextZone(zone);
    }
    expect(labels).toEqual(["ET", "CT", "MT", "PT", "AKT", "HT", "ET"]);
    expect(zoneLabel("Europe/Oslo")).toBe("Europe/Oslo");
  });
});
