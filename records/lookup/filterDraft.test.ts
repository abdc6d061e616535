import { describe, expect, it } from "vitest";
import {
  activeFilterCount,
  dateRangeInputs,
  dateRangeValue,
  flipSortDirection,
  setFilterField,
  sortDirectionOf,
  toggleSortChoice,
} from "./filterDraft.ts";

describe("setFilterField", () => {
  it.each<[unknown, Record<string, unknown>]>([
    ["open", { status: "open", other: 1 }],
    [true, { status: true, other: 1 }],
    [0, { status: 0, other: 1 }],
    [null, { other: 1 }],
    [undefined, { other: 1 }],
    ["", { other: 1 }],
    [[], { other: 1 }],
    [false, { other: 1 }],
  ])("sets %j as %j", (value, expected) => {
    expect(setFilterField({ status: "old", other: 1 }, "status", value)).toEqual(expected);
  });

  it("leaves the given copy alone", () => {
    const draft = { status: "old" };
    setFilterField(draft, "status", null);
    expect(draft).toEqual({ status: "old" });
  });
});

describe("the sort choice", () => {
  it("chooses a box descending, and clears it on a second click", () => {
    const chosen = toggleSortChoice({ name: "a" }, "date");
    expect(chosen).toEqual({ name: "a", lookup_sort_key: "date", lookup_sort_direction: -1 });
    expect(toggleSortChoice(chosen, "date")).toEqual({ name: "a" });
  });

  it("moves to another box descending", () => {
    const chosen = { lookup_sort_key: "date", lookup_sort_direction: 1 as const };
    expect(toggleSortChoice(chosen, "total")).toEqual({
      lookup_sort_key: "total",
      lookup_sort_direction: -1,
    });
  });

  it("flips the direction and keeps the choice", () => {
    const chosen = toggleSortChoice({}, "date");
    const flipped = flipSortDirection(chosen);
    expect(flipped).toEqual({ lookup_sort_key: "date", lookup_sort_direction: 1 });
    expect(flipSortDirection(flipped)).toEqual(chosen);
  });

  it.each([
    [{}, -1],
    [{ lookup_sort_direction: 1 as const }, 1],
    [{ lookup_sort_direction: -1 as const }, -1],
  ])("reads the direction of %j as %i", (draft, direction) => {
    expect(sortDirectionOf(draft)).toBe(direction);
  });
});

describe("activeFilterCount", () => {
  it.each([
    [{}, 0],
    [{ status: "open" }, 1],
    [{ lookup_sort_key: "date", lookup_sort_direction: -1 as const }, 1],
    [{ status: "open", lookup_sort_key: "date", lookup_sort_direction: 1 as const }, 2],
  ])("counts %j as %i", (filterDoc, count) => {
    expect(activeFilterCount(filterDoc)).toBe(count);
  });
});

describe("the date range", () => {
  it.each<[string | null, string | null, unknown]>([
    ["", "", null],
    [null, null, null],
    ["2026-11-01", "", { from: "2026-11-01", to: null }],
    ["", "2026-11-30", { from: null, to: "2026-11-30" }],
    ["2026-11-01", "2026-11-30", { from: "2026-11-01", to: "2026-11-30" }],
  ])("from %j to %j is %j", (from, to, value) => {
    expect(dateRangeValue(from, to)).toEqual(value);
  });

  it("shows stored ends as days", () => {
    expect(dateRangeInputs({ from: "2026-11-01T06:00:00.000Z", to: null })).toEqual({
      from: "2026-11-01",
      to: "",
    });
    expect(dateRangeInputs(undefined)).toEqual({ from: "", to: "" });
  });
});
