import { describe, expect, it } from "vitest";
import { readField, readPath, writePath } from "./fieldPath.ts";

describe("writePath", () => {
  it("copies every object along a dotted path and leaves the original alone", () => {
    const record = { address: { city: "Austin", geo: { lat: 1 } }, name: "x" };
    const next = writePath(record, "address.geo.lng", 2);
    expect(next).toEqual({ address: { city: "Austin", geo: { lat: 1, lng: 2 } }, name: "x" });
    expect(record.address.geo).toEqual({ lat: 1 });
    expect(next?.address).not.toBe(record.address);
  });

  it.each([
    ["creates missing objects", {}, "a.b.c", { a: { b: { c: 1 } } }],
    ["replaces a non-object step", { a: 5 }, "a.b", { a: { b: 1 } }],
    ["keeps a list a list", { a: [{ x: 0 }, { x: 0 }] }, "a.1.x", { a: [{ x: 0 }, { x: 1 }] }],
    ["writes a plain field", { a: 0, b: 2 }, "a", { a: 1, b: 2 }],
  ])("%s", (_name, record, path, expected) => {
    expect(writePath(record, path, 1)).toEqual(expected);
  });

  it.each([
    "__proto__",
    "__proto__.polluted",
    "a.__proto__",
    "a.__proto__.b",
    "constructor",
    "constructor.prototype.polluted",
    "a.constructor",
    "prototype",
    "a.prototype.b",
  ])("refuses %s and leaves the record and every prototype alone", (path) => {
    const record = { a: { b: 1 } };
    expect(writePath(record, path, { polluted: true })).toBeNull();
    expect(record).toEqual({ a: { b: 1 } });
    expect(Object.getPrototypeOf(record)).toBe(Object.prototype);
    expect(Object.getPrototypeOf(record.a)).toBe(Object.prototype);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });
});

describe("readPath", () => {
  const record = { a: { b: [10, { c: "deep" }] }, n: null, name: "x" };

  it.each([
    ["a plain field", "name", "x"],
    ["a nested field", "a.b.1.c", "deep"],
    ["a list index", "a.b.0", 10],
    ["a missing step", "a.z.c", undefined],
    ["a step through null", "n.x", undefined],
    ["a step through a number", "a.b.0.x", undefined],
    ["an inherited method", "toString", undefined],
    ["an inherited list member", "a.b.length", 2],
    ["__proto__", "__proto__", undefined],
    ["a nested __proto__", "a.__proto__", undefined],
    ["constructor", "constructor", undefined],
    ["a nested constructor", "a.b.constructor", undefined],
    ["prototype", "a.prototype", undefined],
  ])("reads %s", (_name, path, expected) => {
    expect(readPath(record, path)).toEqual(expected);
  });

  it("reads a field whose own name is refused as missing", () => {
    const row = JSON.parse('{"__proto__": {"x": 1}, "constructor": 2}') as unknown;
    expect(readPath(row, "__proto__.x")).toBeUndefined();
    expect(readPath(row, "constructor")).toBeUndefined();
    expect(readField(row, "__proto__")).toBeUndefined();
    expect(readField(row, "constructor")).toBeUndefined();
  });

  it("reads a whole name with dots as one field", () => {
    expect(readField({ "a.b": 1, a: { b: 2 } }, "a.b")).toBe(1);
    expect(readField({ a: 1 }, "toString")).toBeUndefined();
  });
});
