import { describe, expect, it } from "vitest";
import {
  formatCount,
  formatDateTime,
  formatGigabytes,
  formatSize,
  formatTerabytes,
  pageCount,
} from "./formats.ts";

describe("sizes", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [1048576, "1.0 MB"],
    [1073741823, "1024.0 MB"],
    [1073741824, "1.00 GB"],
    [5 * 1073741824 + 536870912, "5.50 GB"],
    [undefined, "—"],
    [null, "—"],
    ["1024", "—"],
    [Number.NaN, "—"],
  ])("%s bytes read %s", (bytes, expected) => {
    expect(formatSize(bytes)).toBe(expected);
  });
});

describe("gigabytes and terabytes", () => {
  it.each([
    [1073741824, "1.00 GB", "0.00 TB"],
    [2199023255552, "2048.00 GB", "2.00 TB"],
    [undefined, "—", "—"],
  ])("%s bytes read %s and %s", (bytes, gigabytes, terabytes) => {
    expect(formatGigabytes(bytes)).toBe(gigabytes);
    expect(formatTerabytes(bytes)).toBe(terabytes);
  });
});

describe("date and time", () => {
  it("writes a date-time with a two-digit year, month, day, hour and minute", () => {
    const value = "2026-03-05T14:07:00";
    expect(formatDateTime(value, "en-GB")).toBe("05/03/26, 14:07");
    expect(formatDateTime(Date.parse(value), "en-GB")).toBe("05/03/26, 14:07");
  });

  it.each([undefined, null, "", "not a date", {}])("%s reads —", (value) => {
    expect(formatDateTime(value)).toBe("—");
  });
});

describe("counts and pages", () => {
  it.each([
    [undefined, "0"],
    [1234567, "1,234,567"],
  ])("the count %s reads %s", (value, expected) => {
    expect(formatCount(value)).toBe(expected);
  });

  it.each([
    [0, 1],
    [undefined, 1],
    [-5, 1],
    [10, 1],
    [11, 2],
    [25, 3],
  ])("%s rows make %s pages", (total, pages) => {
    expect(pageCount(total)).toBe(pages);
  });
});
