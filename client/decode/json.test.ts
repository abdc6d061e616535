import { describe, expect, it } from "vitest";
import {
  asRecord,
  countOf,
  firstText,
  idText,
  isId,
  isRecord,
  listOf,
  nonEmptyString,
  recordsOf,
  stringOf,
  textOf,
} from "./json.ts";

// Every shape JSON can take, and the odd values a local edit can leave.
const SHAPES: [string, unknown][] = [
  ["null", null],
  ["undefined", undefined],
  ["true", true],
  ["zero", 0],
  ["a number", 12.5],
  ["NaN", Number.NaN],
  ["infinity", Number.POSITIVE_INFINITY],
  ["an empty text", ""],
  ["a text", "Acme"],
  ["an empty list", []],
  ["a list", [1, { a: 1 }]],
  ["an empty object", {}],
  ["an object", { a: 1 }],
];

describe("the JSON readers", () => {
  it.each(SHAPES)("read %s consistently", (_name, value) => {
    const object = typeof value === "object" && value !== null && !Array.isArray(value);
    expect(isRecord(value)).toBe(object);
    expect(asRecord(value)).toBe(object ? value : null);
    expect(listOf(value)).toEqual(Array.isArray(value) ? value : []);
    expect(stringOf(value)).toBe(typeof value === "string" ? value : undefined);
    expect(nonEmptyString(value)).toBe(
      typeof value === "string" && value !== "" ? value : undefined,
    );
  });

  it.each<[string, unknown, string | undefined]>([
    ["a text", "Acme", "Acme"],
    ["a text of spaces", " ", " "],
    ["an empty text", "", undefined],
    ["zero", 0, "0"],
    ["a number", 12.5, "12.5"],
    ["NaN", Number.NaN, undefined],
    ["infinity", Number.POSITIVE_INFINITY, undefined],
    ["true", true, undefined],
    ["null", null, undefined],
    ["an object", { document_title: "Acme" }, undefined],
    ["a list", ["Acme"], undefined],
  ])("textOf reads %s as %j", (_name, value, text) => {
    expect(textOf(value)).toBe(text);
    expect(isId(value)).toBe(text !== undefined);
    expect(idText(value)).toBe(text ?? null);
  });

  it.each<[unknown, number | null]>([
    [3, 3],
    [0, 0],
    [-2.5, -2.5],
    ["3", null],
    [Number.NaN, null],
    [Number.NEGATIVE_INFINITY, null],
    [null, null],
  ])("countOf reads %j as %j", (value, count) => {
    expect(countOf(value)).toBe(count);
  });

  it("keeps only the objects of a list", () => {
    expect(recordsOf([{ a: 1 }, null, "x", [], { b: 2 }])).toEqual([{ a: 1 }, { b: 2 }]);
    expect(recordsOf({ a: 1 })).toEqual([]);
  });

  it.each<[unknown[], string | undefined]>([
    [["", null, 5, "later"], "5"],
    [[undefined, "first", "second"], "first"],
    [["", {}, []], undefined],
    [[], undefined],
  ])("firstText of %j is %j", (values, text) => {
    expect(firstText(...values)).toBe(text);
  });
});
