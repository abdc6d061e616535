import { describe, expect, it } from "vitest";
import {
  activeCollection,
  badgeText,
  clickTarget,
  locationFeatures,
  readLocations,
} from "./features.ts";

const at = (coordinates: unknown) => ({ type: "Point", coordinates });

describe("locationFeatures", () => {
  it.each([
    ["no location_loc", { _id: "1" }, null],
    ["no coordinates", { _id: "1", location_loc: { type: "Point" } }, null],
    ["one coordinate", { _id: "1", location_loc: at([-86.1]) }, null],
    ["a coordinate that is not finite", { _id: "1", location_loc: at([Infinity, 35]) }, null],
    ["a coordinate that is NaN", { _id: "1", location_loc: at([-86, NaN]) }, null],
    ["coordinates as text", { _id: "1", location_loc: at(["-86", "35"]) }, null],
    [
      "a location of its own",
      { _id: "1", location_loc: at([-86.5, 35.5]) },
      { doc_id: "1", company_id: null, coordinates: [-86.5, 35.5] },
    ],
    [
      "a company's location, numeric ids as text",
      { _id: 7, location_loc: at([-86.5, 35.5, 120]), location_company: 42 },
      { doc_id: "7", company_id: "42", coordinates: [-86.5, 35.5] },
    ],
  ])("%s", (_name, record, expected) => {
    const { features } = locationFeatures([record]);
    if (expected === null) {
      expect(features).toEqual([]);
      return;
    }
    const { coordinates, ...properties } = expected;
    expect(features).toEqual([
      { type: "Feature", properties, geometry: { type: "Point", coordinates } },
    ]);
  });
});

describe("clickTarget", () => {
  it.each([
    [
      "the company before the location",
      { doc_id: "l1", company_id: "c1" },
      { entity: "company", id: "c1" },
    ],
    [
      "the location when there is no company",
      { doc_id: "l1", company_id: null },
      { entity: "location", id: "l1" },
    ],
    [
      'the text "null" as no company',
      { doc_id: "l1", company_id: "null" },
      { entity: "location", id: "l1" },
    ],
    [
      "an empty company as none",
      { doc_id: "l1", company_id: "" },
      { entity: "location", id: "l1" },
    ],
    ["nothing without either", { company_id: "null" }, null],
  ])("opens %s", (_name, properties, expected) => {
    expect(clickTarget(properties)).toEqual(expected);
  });

  it("opens nothing for a click without a feature", () => {
    expect(clickTarget(undefined)).toBeNull();
  });
});

describe("badgeText", () => {
  it.each([
    [false, 0, "0 locations"],
    [false, 1, "1 location"],
    [false, 2, "2 locations"],
    [true, 2, "Loading…"],
  ])("loading %s with %i reads %s", (loading, count, expected) => {
    expect(badgeText(loading, count)).toBe(expected);
  });
});

describe("activeCollection", () => {
  const loaded = [
    { _id: "a", location_loc: at([-86, 35]), location_company: "c1" },
    { _id: "b", location_loc: at([-85, 36]) },
    { _id: "c" },
  ];

  it("highlights the docked location", () => {
    expect(activeCollection(loaded, "b").features.map((f) => f.properties.doc_id)).toEqual(["b"]);
  });

  it.each([
    ["a docked company", "c1"],
    ["a location that is not loaded", "z"],
    ["a location without coordinates", "c"],
    ["nothing docked", null],
  ])("highlights nothing for %s", (_name, activeId) => {
    expect(activeCollection(loaded, activeId).features).toEqual([]);
  });
});

describe("readLocations", () => {
  it.each([
    ["an answer with locations", { locations: [{ _id: "1" }, null, 3] }, [{ _id: "1" }]],
    ["an answer without locations", {}, []],
    ["locations that are not a list", { locations: "x" }, []],
    ["no answer", null, []],
  ])("reads %s", (_name, answer, expected) => {
    expect(readLocations(answer)).toEqual(expected);
  });
});
