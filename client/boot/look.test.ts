import { describe, expect, it } from "vitest";
import { createClientStorage, memoryStore } from "../storage/index.ts";
import { applyStoredLook } from "./look.ts";

function fakeRoot() {
  const attributes = new Map<string, string>();
  const properties = new Map<string, string>();
  return {
    attributes,
    properties,
    setAttribute: (name: string, value: string) => void attributes.set(name, value),
    style: { setProperty: (name: string, value: string) => void properties.set(name, value) },
  };
}

describe("applyStoredLook", () => {
  it.each([
    [{ theme: "dark" }, "dark"],
    [{ theme: "light" }, undefined],
    [{ theme: "Dark" }, undefined],
    [{}, undefined],
  ])("with stored %j sets data-theme to %s", (stored, expected) => {
    const root = fakeRoot();
    applyStoredLook(
      root,
      createClientStorage(() => memoryStore(stored)),
    );
    expect(root.attributes.get("data-theme")).toBe(expected);
  });

  it.each([
    [{ fontSize: "12px" }, "12px"],
    [{ fontSize: "13px" }, "13px"],
    [{}, undefined],
  ])("with stored %j sets --font-size to %s", (stored, expected) => {
    const root = fakeRoot();
    applyStoredLook(
      root,
      createClientStorage(() => memoryStore(stored)),
    );
    expect(root.properties.get("--font-size")).toBe(expected);
  });

  it("leaves the defaults when storage cannot be read", () => {
    const root = fakeRoot();
    applyStoredLook(
      root,
      createClientStorage(() => {
        throw new Error("SecurityError");
      }),
    );
    expect(root.attributes.size + root.properties.size).toBe(0);
  });
});
