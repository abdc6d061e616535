import { describe, expect, it } from "vitest";
import { endOfDay } from "./dayEnd";

describe("endOfDay", () => {
  it.each([
    ["a winter afternoon", "2026-12-01T20:00:00Z", "America/Chicago", "2026-12-02T06:00:00.000Z"],
    [
      "late evening, already the next day in UTC",
      "2026-12-02T05:30:00Z",
      "America/Chicago",
      "2026-12-02T06:00:00.000Z",
    ],
    ["a summer morning", "2026-07-01T14:00:00Z", "America/Chicago", "2026-07-02T05:00:00.000Z"],
    [
      "the day clocks go back",
      "2026-11-01T12:00:00Z",
      "America/Chicago",
      "2026-11-02T06:00:00.000Z",
    ],
    [
      "the day clocks go forward",
      "2026-03-08T12:00:00Z",
      "America/Chicago",
      "2026-03-09T05:00:00.000Z",
    ],
    ["UTC itself", "2026-12-01T23:59:59Z", "UTC", "2026-12-02T00:00:00.000Z"],
  ])("%s", (_case, now, zone, expected) => {
    expect(endOfDay(new Date(now), zone).toISOString()).toBe(expected);
  });
});
