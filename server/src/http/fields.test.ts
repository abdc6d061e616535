import { describe, expect, it } from "vitest";
import {
  COUNT_RULE,
  describeRule,
  fitsRule,
  isIsoDate,
  optionalNumber,
  PAGE_RULE,
  requireNumber,
  type NumberRule,
} from "./fields";
import { HttpError } from "./errors";

describe("fitsRule", () => {
  const cases: [unknown, NumberRule, boolean][] = [
    [0, PAGE_RULE, true],
    [1_000_000, PAGE_RULE, true],
    [1_000_001, PAGE_RULE, false],
    [1e308, PAGE_RULE, false],
    [-1, PAGE_RULE, false],
    [1.5, PAGE_RULE, false],
    ["2", PAGE_RULE, false],
    [null, PAGE_RULE, false],
    [Number.NaN, {}, false],
    [Number.POSITIVE_INFINITY, {}, false],
    [-1e308, {}, true],
    [0.1, {}, true],
    [Number.MAX_SAFE_INTEGER, COUNT_RULE, true],
    [2 ** 53, COUNT_RULE, false],
    [-180, { min: -180, max: 180 }, true],
    [180.0001, { min: -180, max: 180 }, false],
  ];
  it.each(cases)("%j against %j is %s", (value, rule, fits) => {
    expect(fitsRule(value, rule)).toBe(fits);
  });
});

describe("describeRule", () => {
  it.each([
    [PAGE_RULE, "a whole number from 0 to 1000000"],
    [{ whole: true, min: 0 }, "a whole number of at least 0"],
    [{ max: 5 }, "a number of at most 5"],
    [{}, "a number"],
  ])("describes %j as %j", (rule, text) => {
    expect(describeRule(rule)).toBe(text);
  });
});

describe("requireNumber and optionalNumber", () => {
  it("answer the number, or the fallback when it is absent", () => {
    expect(requireNumber(3, "page", PAGE_RULE)).toBe(3);
    expect(optionalNumber(undefined, "page", PAGE_RULE, 0)).toBe(0);
    expect(optionalNumber(null, "page", PAGE_RULE, 7)).toBe(7);
  });

  it("fail with 400 naming the field and the rule", () => {
    let caught: unknown;
    try {
      optionalNumber(1e308, "lookup.lookup_page", PAGE_RULE, 0);
    } catch (err) {
      caught = err;
    }
    expect(caught).toBeInstanceOf(HttpError);
    expect(caught).toMatchObject({
      status: 400,
      message: "Field lookup.lookup_page must be a whole number from 0 to 1000000",
    });
  });
});

describe("isIsoDate", () => {
  it.each([
    "2026-11-30",
    "2026-02-28",
    "2028-02-29",
    "2026-11-30T14:05Z",
    "2026-11-30T14:05:00Z",
    "2026-11-30T14:05:00.250Z",
    "2026-11-30T08:05:00-06:00",
    "0050-01-01",
  ])("accepts %j", (text) => {
    expect(isIsoDate(text)).toBe(true);
  });

  it.each([
    "",
    "2026",
    "2026-11",
    "Nov 30 2026",
    "30/11/2026",
    "2026-02-30",
    "2026-13-01",
    "2026-11-30T24:00:00Z",
    "2026-11-30T14:05:00",
    "2026-11-30 14:05:00Z",
    "2026-11-30T14:05:00Z trailing",
    "+002026-11-30",
  ])("refuses %j", (text) => {
    expect(isIsoDate(text)).toBe(false);
  });
});
