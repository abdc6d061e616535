import { describe, expect, it } from "vitest";
import { crumbText, locationLines } from "./location.ts";

describe("location card lines", () => {
  it("lists the lines in order, joining city, state and zip code", () => {
    expect(
      locationLines({
        location_display_name: "Main plant",
        location_name: "Plant",
        location_name_2: "Building B",
        location_street: "1 Main St",
        location_street_2: "Suite 4",
        location_city: "Austin",
        location_state: "TX",
        location_zipcode: "78701",
        location_country: "Canada",
      }),
    ).toEqual(["Main plant", "Building B", "1 Main St", "Suite 4", "Austin, TX, 78701", "Canada"]);
  });

  it.each([
    ["the name without a display name", { location_name: "Plant" }, ["Plant"]],
    ["no country line for USA", { location_name: "P", location_country: "USA" }, ["P"]],
    [
      "only the parts of the city line there are",
      { location_city: "Austin", location_zipcode: "78701" },
      ["Austin, 78701"],
    ],
    [
      "no line for blank fields",
      { location_name: "  ", location_street: "", location_city: "X" },
      ["X"],
    ],
    ["nothing for null", null, []],
    ["nothing for a list", [{ location_name: "P" }], []],
  ])("%s", (_name, location, lines) => {
    expect(locationLines(location)).toEqual(lines);
  });
});

describe("crumb text", () => {
  it.each([
    [{ zone_title: "North", document_number: "Z-1" }, "North"],
    [{ zone_title: "", document_number: "Z-1" }, "Z-1"],
    [{}, "—"],
    [null, "—"],
  ])("%j shows %j", (crumb, text) => {
    expect(crumbText(crumb)).toBe(text);
  });
});
