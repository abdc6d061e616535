import { describe, expect, it } from "vitest";
import { numberText, readNumberText } from "./number.ts";

describe("number input text", () => {
  it.each([
    ["", { kind: "empty" }],
    ["   ", { kind: "empty" }],
    ["0", { kind: "number", value: 0 }],
    ["42", { kind: "number", value: 42 }],
    [" 12.5 ", { kind: "number", value: 12.5 }],
    ["-3", { kind: "number", value: -3 }],
    ["+3", { kind: "number", value: 3 }],
    [".5", { kind: "number", value: 0.5 }],
    ["5.", { kind: "number", value: 5 }],
    ["1e3", { kind: "number", value: 1000 }],
    ["2.5E-2", { kind: "number", value: 0.025 }],
    ["-", { kind: "invalid" }],
    ["+", { kind: "invalid" }],
    [".", { kind: "invalid" }],
    ["1e", { kind: "invalid" }],
    ["1e+", { kind: "invalid" }],
    ["abc", { kind: "invalid" }],
    ["12abc", { kind: "invalid" }],
    ["1,000", { kind: "invalid" }],
    ["0x10", { kind: "invalid" }],
    ["NaN", { kind: "invalid" }],
    ["Infinity", { kind: "invalid" }],
    ["-Infinity", { kind: "invalid" }],
    ["1e999", { kind: "invalid" }],
    ["-1e999", { kind: "invalid" }],
  ])("%j reads as %j", (text, expected) => {
    expect(readNumberText(text)).toEqual(expected);
  });

  it.each([
    [12.5, "12.5"],
    [0, "0"],
    [null, ""],
    [undefined, ""],
    [Number.NaN, ""],
    [Number.POSITIVE_INFINITY, ""],
    ["7", ""],
  ])("shows the stored %j as %j", (value, text) => {
    expect(numberText(value)).toBe(text);
  });
});
