import { describe, expect, it } from "vitest";
import { isShownImageAddress } from "./image.ts";

describe("image addresses", () => {
  it.each([
    "https://example.com/a.png",
    "http://127.0.0.1:4000/images/pump.jpg",
    "HTTPS://EXAMPLE.COM/A.PNG",
    "data:image/png;base64,iVBORw0KGgo=",
    "DATA:IMAGE/JPEG;base64,/9j/",
    "  https://example.com/padded.png",
  ])("shows %s", (address) => {
    expect(isShownImageAddress(address)).toBe(true);
  });

  it.each([
    ["a script address", "javascript:alert(1)"],
    ["a script address in capitals", "JAVASCRIPT:alert(1)"],
    ["a script address with a tab", "java\tscript:alert(1)"],
    ["a script address behind spaces", "  javascript:alert(1)"],
    ["a local file", "file:///etc/passwd"],
    ["the app's own scheme", "vantle://assets/x.png"],
    ["a relative path", "images/pump.jpg"],
    ["a root path", "/images/pump.jpg"],
    ["a protocol-relative address", "//example.com/a.png"],
    ["inline text", "data:text/html,<script>alert(1)</script>"],
    ["an empty text", ""],
    ["a number", 7],
    ["null", null],
    ["an object", { url: "https://example.com/a.png" }],
  ])("refuses %s", (_name, address) => {
    expect(isShownImageAddress(address)).toBe(false);
  });
});
