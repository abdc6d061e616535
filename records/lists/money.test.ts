import { describe, expect, it } from "vitest";
import { computeText, computeValue, moneyText } from "./money.ts";

describe("money text", () => {
  it.each([
    [0, "$0.00"],
    [7.5, "$7.50"],
    [1234567.891, "$1,234,567.89"],
    [0.005, "$0.01"],
    [-5, "-$5.00"],
    [-0.001, "$0.00"],
    [null, "—"],
    [undefined, "—"],
    ["12", "—"],
    [true, "—"],
    [Number.NaN, "—"],
    [Number.POSITIVE_INFINITY, "—"],
    [Number.NEGATIVE_INFINITY, "—"],
  ])("%j reads %j", (value, expected) => {
    expect(moneyText(value)).toBe(expected);
  });
});

describe("compute cells", () => {
  const mul = (a: object, b: object) => ({ op: "mul", a, b });

  it.each([
    ["a times b", { qty: 3, price: 2.5 }, mul({ key: "qty" }, { key: "price" }), 7.5],
    [
      "a missing b falls back",
      { qty: 3 },
      mul({ key: "qty" }, { key: "price", fallback_value: 2.5 }),
      7.5,
    ],
    [
      "a falls back to a second field",
      { units: 4, price: 2 },
      mul({ key: "qty", fallback_key: "units" }, { key: "price" }),
      8,
    ],
    [
      "a falls back to its value",
      { price: 2 },
      mul({ key: "qty", fallback_key: "units", fallback_value: 5 }, { key: "price" }),
      10,
    ],
    [
      "a null field falls back",
      { qty: null, price: 2 },
      mul({ key: "qty", fallback_value: 1 }, { key: "price" }),
      2,
    ],
    [
      "b reads no fallback_key",
      { units: 4 },
      mul({ fallback_value: 1 }, { key: "qty", fallback_key: "units" }),
      0,
    ],
    ["missing operands are 0", {}, mul({ key: "qty" }, { key: "price" }), 0],
    ["dotted keys", { item: { price: 4 }, qty: 2 }, mul({ key: "qty" }, { key: "item.price" }), 8],
    [
      "numeric texts count",
      { qty: "3", price: " 1.5 " },
      mul({ key: "qty" }, { key: "price" }),
      4.5,
    ],
    ["add", { a: 1.25, b: 2 }, { op: "add", a: { key: "a" }, b: { key: "b" } }, 3.25],
    ["an unknown op is 0", { a: 1, b: 2 }, { op: "div", a: { key: "a" }, b: { key: "b" } }, 0],
    ["no definition is 0", { a: 1 }, undefined, 0],
    [
      "a text that is no number",
      { qty: "abc", price: 2 },
      mul({ key: "qty" }, { key: "price" }),
      null,
    ],
    ["an object operand", { qty: { n: 1 }, price: 2 }, mul({ key: "qty" }, { key: "price" }), null],
    [
      "an overflowing product",
      { qty: 1e200, price: 1e200 },
      mul({ key: "qty" }, { key: "price" }),
      null,
    ],
    [
      "a refused path",
      { price: 2 },
      mul({ key: "constructor", fallback_value: 3 }, { key: "price" }),
      6,
    ],
  ])("%s", (_name, row, compute, expected) => {
    expect(computeValue(row, compute)).toBe(expected);
  });

  it.each([
    [{ qty: 3 }, "$7.50"],
    [{ qty: "abc" }, "—"],
    [{ qty: 1e308 }, "—"],
  ])("shows %j as %j", (row, expected) => {
    expect(computeText(row, mul({ key: "qty" }, { key: "price", fallback_value: 2.5 }))).toBe(
      expected,
    );
  });
});
