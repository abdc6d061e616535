import { describe, expect, it } from "vitest";
import { normalizeServerAddress } from "./serverAddress.ts";

describe("normalizeServerAddress", () => {
  it.each([
    ["https://records.example.com/", "https://records.example.com/"],
    ["https://records.example.com", "https://records.example.com/"],
    ["  http://127.0.0.1:4100  ", "http://127.0.0.1:4100/"],
    ["https://example.com/org/v2", "https://example.com/org/v2/"],
    ["HTTPS://Example.COM/Org/", "https://example.com/Org/"],
    ["http://[::1]:8080", "http://[::1]:8080/"],
  ])("accepts %j as %j", (input, address) => {
    expect(normalizeServerAddress(input)).toEqual({ ok: true, address });
  });

  it.each([
    ["", /Enter the server address/],
    ["records.example.com", /Not a valid address/],
    ["/api/", /Not a valid address/],
    ["ftp://records.example.com/", /must start with http/],
    ["javascript:alert(1)", /must start with http/],
    ["https://user:secret@records.example.com/", /user name or password/],
    ["https://records.example.com/?org=1", /\? or #/],
    ["https://records.example.com/#top", /\? or #/],
  ])("refuses %j", (input, message) => {
    const result = normalizeServerAddress(input);
    expect(result.ok).toBe(false);
    if (!result.ok) expect(result.message).toMatch(message);
  });
});
