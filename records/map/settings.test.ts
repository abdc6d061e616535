import { describe, expect, it } from "vitest";
import { resolveMapSettings, withAccessToken } from "./settings.ts";

describe("resolveMapSettings", () => {
  it.each([
    [
      "the server's own style by default",
      {},
      "http://127.0.0.1:8080/",
      { styleUrl: "http://127.0.0.1:8080/map/style.json", token: null },
    ],
    [
      "a server address under a path",
      {},
      "https://records.example.test/org/",
      { styleUrl: "https://records.example.test/org/map/style.json", token: null },
    ],
    [
      "the published style and token",
      { mapStyle: "https://tiles.example.test/style.json", mapToken: "pk.abc" },
      "http://127.0.0.1:8080/",
      { styleUrl: "https://tiles.example.test/style.json", token: "pk.abc" },
    ],
    [
      "an empty token as none",
      { mapToken: "" },
      "http://h/",
      { styleUrl: "http://h/map/style.json", token: null },
    ],
    ["no style without a server", {}, null, null],
  ])("takes %s", (_name, published, server, expected) => {
    expect(resolveMapSettings(published, server)).toEqual(expected);
  });
});

describe("withAccessToken", () => {
  const style = "https://tiles.example.test/styles/v1/style.json";
  it.each([
    ["the style itself", style, `${style}?access_token=t%2B1`],
    [
      "a source on the style's host",
      "https://tiles.example.test/data.geojson?x=1",
      "https://tiles.example.test/data.geojson?x=1&access_token=t%2B1",
    ],
    [
      "another host",
      "https://elsewhere.example.test/data.geojson",
      "https://elsewhere.example.test/data.geojson",
    ],
    [
      "another port of the same host",
      "https://tiles.example.test:8443/data.geojson",
      "https://tiles.example.test:8443/data.geojson",
    ],
    [
      "plain http to the style's host name",
      "http://tiles.example.test/data.geojson",
      "http://tiles.example.test/data.geojson",
    ],
    ["a relative address", "data.geojson", "data.geojson"],
  ])("adds the token to %s only where it belongs", (_name, url, expected) => {
    expect(withAccessToken(url, style, "t+1")).toBe(expected);
  });

  it("leaves every address as it is without a token", () => {
    expect(withAccessToken(style, style, null)).toBe(style);
  });
});
