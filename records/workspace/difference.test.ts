import { describe, expect, it } from "vitest";
import { deepCopy, deepDifferent, hasUnsavedChanges, withoutMeta } from "./difference.ts";

describe("deepDifferent", () => {
  const when = new Date("2026-01-02T03:04:05Z");
  it.each([
    ["an empty list against a missing field", { a: [] }, {}, false],
    ["an empty object against null", { a: {} }, { a: null }, false],
    ["null against a missing field", { a: null }, {}, false],
    ["an empty text against a missing field", { a: "" }, {}, true],
    ["0 against a missing field", { a: 0 }, {}, true],
    ["a date against a missing field", { a: when }, {}, true],
    ["equal dates", { a: when }, { a: new Date(when.getTime()) }, false],
    ["a date against its text", { a: when }, { a: when.toISOString() }, true],
    ["equal nested objects", { a: { b: [1, { c: "x" }] } }, { a: { b: [1, { c: "x" }] } }, false],
    ["a changed nested value", { a: { b: [1, { c: "x" }] } }, { a: { b: [1, { c: "y" }] } }, true],
    ["lists of different length", { a: [1, 2] }, { a: [1] }, true],
    [
      "an empty nested list against a missing nested field",
      { a: { b: [], c: 1 } },
      { a: { c: 1 } },
      false,
    ],
    ["1 against the text 1", { a: 1 }, { a: "1" }, true],
    ["a list against an object with the same keys", { a: ["x"] }, { a: { 0: "x" } }, true],
    ["false against a missing field", { a: false }, {}, true],
  ])("%s", (_name, a, b, different) => {
    expect(deepDifferent(a, b)).toBe(different);
    expect(deepDifferent(b, a)).toBe(different);
  });
});

describe("hasUnsavedChanges", () => {
  it.each([
    ["no data", null, {}, false],
    ["no baseline", { a: 1 }, null, false],
    ["a temp record equal to its baseline", { a: 1, temp: true }, { a: 1, temp: true }, true],
    ["only a meta__ field changed", { a: 1, meta__tab: 2 }, { a: 1, meta__tab: 1 }, false],
    ["a meta__ field only in data", { a: 1, meta__tab: 2 }, { a: 1 }, false],
    ["a field changed", { a: 2 }, { a: 1 }, true],
  ])("%s", (_name, data, baseline, unsaved) => {
    expect(hasUnsavedChanges(data, baseline)).toBe(unsaved);
  });
});

describe("deepCopy and withoutMeta", () => {
  it("copies through JSON: dates become text, functions and undefined values go", () => {
    const when = new Date("2026-01-02T03:04:05Z");
    expect(deepCopy({ when, f: () => 1, u: undefined, n: [1] })).toEqual({
      when: "2026-01-02T03:04:05.000Z",
      n: [1],
    });
  });

  it("drops only top-level meta__ fields", () => {
    expect(withoutMeta({ meta__tab: 1, a: { meta__x: 2 } })).toEqual({ a: { meta__x: 2 } });
  });
});
