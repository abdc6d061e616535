import { describe, expect, it } from "vitest";
import { addressToOpen } from "./url.ts";

describe("the address a URL field opens", () => {
  it.each([
    ["example.com", "https://example.com"],
    ["  example.com/a?b=1  ", "https://example.com/a?b=1"],
    ["http://example.com", "http://example.com"],
    ["https://example.com", "https://example.com"],
    ["HTTPS://EXAMPLE.COM", "HTTPS://EXAMPLE.COM"],
    ["Http://example.com", "Http://example.com"],
    ["ftp://example.com", "https://ftp://example.com"],
    ["javascript:alert(1)", "https://javascript:alert(1)"],
    ["", null],
    ["   ", null],
    [null, null],
    [42, null],
  ])("%j opens %j", (value, expected) => {
    expect(addressToOpen(value)).toBe(expected);
  });
});
